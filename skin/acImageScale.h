// Skin pictures for screens of more than 96 dots per inch: the resampling
// filters of the image code, pixel sizes at a scale, and a picture made of
// state cells and border bands scaled so that every band, cell and row stays
// on whole pixels and nothing bleeds from one into the next.
//
// Everything here is pure: bitmaps in, bitmaps out, nothing raises for
// pictures that fit a TBitmap32.
#pragma once
#include "framework/core/Bitmap32.h"
#include "framework/core/Types.h"

#include <cstdint>
#include <vector>

// The dots per inch a skin's pixels are drawn for.
constexpr int BaseDpi = 96;
// The largest scale a skin is drawn at (500 %); more asks for this.
constexpr int MaxSkinDpi = 480;

// A pixel size of the skin at dpi: size x dpi / 96 rounded to nearest,
// halves away from zero; a size that is not 0 stays at least 1 (or -1).
int ScaleSize(int size, int dpi);

// ---- resampling filters (the indexes of ResampleBitmap)
constexpr int rfBox = 0, rfTriangle = 1, rfHermite = 2, rfBell = 3, rfBSpline = 4, rfLanczos = 5, rfMitchell = 6;

// Source taps of the outputs first .. first + count - 1 of one axis scaled
// from oldSize to newSize pixels. Output i takes the pixels Index[First[i]
// .. First[i] + Count[i] - 1] with the weights beside them, fixed point
// x 65536 summing to exactly 65536. Positions past an edge are mirrored back
// into the axis, or wrapped round it (a picture that is tiled).
struct TacResampleTaps {
  std::vector<int> First;
  std::vector<int> Count;
  std::vector<int> Index;
  std::vector<int32_t> Weight;
};
TacResampleTaps MakeResampleTaps(int oldSize, int newSize, int filter, int first, int count, bool wrap = false);

// ---- pictures cut into cells and bands

// How a skin picture is laid out from its origin: Cols x Rows cells of
// CellW x CellH (one cell per state side by side; rows below the first,
// the second being the mask of the first when a record has MaskType 1), each
// cut into nine pieces by the band widths WL, WT, WR, WB. A band of 0 is
// none; bands that do not fit their cell leave that axis of the cell whole.
struct TacCellCut {
  int Cols = 1, Rows = 1;
  int CellW = 0, CellH = 0;
  int WL = 0, WT = 0, WR = 0, WB = 0;
  int Width() const { return Cols * CellW; }
  int Height() const { return Rows * CellH; }
  friend bool operator==(const TacCellCut&, const TacCellCut&) = default;
};

// The cut at dpi: each band width and each cell's middle scaled on its own
// with ScaleSize, so a cell is as wide as its scaled pieces together and
// equal bands stay equal. Counts are kept.
TacCellCut ScaleCut(const TacCellCut& cut, int dpi);

enum class TacScaleFilter {
  // Line art (borders, glyphs, glows): the box filter, each output pixel the
  // mean of the source pixels nearest its centre (one, or two or four where
  // it lies exactly between them), rounded half up. At whole scales every
  // pixel is repeated exactly; at 1.5 a 1-pixel line keeps one pixel of its
  // own colour with one half-way pixel beside it.
  Sharp,
  // Pictures (textures): the Mitchell filter (B = C = 1/3); colours clamped
  // to 0..255 and, in a premultiplied picture, to the pixel's alpha.
  Smooth,
};

struct TacScaleStyle {
  TacScaleFilter Filter = TacScaleFilter::Sharp;
  bool MaskRow = false;  // row 1 is the mask of row 0 (a record's MaskType 1)
  bool Wrap = false;     // the picture is tiled: its edges meet (Smooth only)
};

// The cut cells of src from origin, scaled piece by piece to ScaleCut(cut,
// dpi). Pixels of the transparent key (0x00FF00FF) never mix with others:
// an output pixel whose source pixels are mostly key is the key itself,
// any other is made of the pixels that are not key only (an exact half
// counts as colour, so thin lines and dots survive). A mask row follows its
// colour row's key. Pixels outside src count as key. Empty for an empty cut.
TBitmap32 ScaleCells(const TBitmap32& src, TPoint origin, const TacCellCut& cut, int dpi, const TacScaleStyle& style);
// The same into dst with the top-left at `at` (EInvalidArgument when the
// scaled cells do not fit there); the rest of dst is left as it is.
void ScaleCellsInto(const TBitmap32& src, TPoint origin, const TacCellCut& cut, int dpi, const TacScaleStyle& style,
                    TBitmap32& dst, TPoint at);
