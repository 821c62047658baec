// libFuzzer target for the pixel routines: fuzzed bitmap sizes, rectangles,
// image records (counts, types, widths, modes), states, percentages and
// background records, every routine called in a fuzzed order. Nothing may
// crash, hang, read or write outside a bitmap, or raise (except the one
// documented error of ResampleBitmap).
#include "framework/core/SysUtils.h"
#include "paint/sGlyphUtils.h"
#include "paint/sGradient.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "skin/acSkinModel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace {

// Each side is 0..maxSide, so empty bitmaps occur. Each pixel is, by a coin toss, KeyPixel or an
// arbitrary value, so keyed routines meet both kinds.
TBitmap32 Picture(FuzzedDataProvider& in, int maxSide) {
  TBitmap32 b(in.ConsumeIntegralInRange(0, maxSide), in.ConsumeIntegralInRange(0, maxSide));
  for (size_t i = 0; i < b.PixelCount(); ++i)
    b.Bits()[i] = in.ConsumeBool() ? KeyPixel : in.ConsumeIntegral<uint32_t>();
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Each coordinate is, by a coin toss, either near the bitmaps' sizes (-8..40) or far outside
  // them (±3000). This tests clipping at the edges as well as with wholly off-bitmap rectangles.
  auto coord = [&] { return in.ConsumeBool() ? in.ConsumeIntegralInRange(-8, 40) : in.ConsumeIntegralInRange(-3000, 3000); };
  auto rect = [&] { return Rect(coord(), coord(), coord(), coord()); };
  // Percentages reach beyond 0..100 on both sides.
  auto percent = [&] { return in.ConsumeIntegralInRange(-200, 300); };

  TBitmap32 dst = Picture(in, 40), src = Picture(in, 24), bg = Picture(in, 40);
  TacSkinModel model;
  model.MasterBitmap = Picture(in, 24);
  TsMaskData md;
  // Manager is either the model or null, so routines taking md are run with both.
  md.Manager = in.ConsumeBool() ? &model : nullptr;
  if (in.ConsumeBool()) md.Bmp = std::make_unique<TBitmap32>(Picture(in, 16));
  md.R = rect();
  // ImageCount and DrawMode take any int16_t, zero and negatives included, while the other fields
  // are held to small ranges around their valid values.
  md.ImageCount = in.ConsumeIntegral<int16_t>();
  md.MaskType = in.ConsumeIntegralInRange<int16_t>(-3, 4);
  md.DrawMode = in.ConsumeIntegral<int16_t>();
  md.WL = in.ConsumeIntegralInRange<int16_t>(-5, 30), md.WT = in.ConsumeIntegralInRange<int16_t>(-5, 30);
  md.WR = in.ConsumeIntegralInRange<int16_t>(-5, 30), md.WB = in.ConsumeIntegralInRange<int16_t>(-5, 30);
  md.CornerType = in.ConsumeIntegralInRange<int16_t>(0, 2);
  TCacheInfo ci;
  // The cache info can be marked ready with or without a bitmap, at any offset, so both branches
  // of the routines that take it are reached.
  ci.Ready = in.ConsumeBool();
  ci.Bmp = in.ConsumeBool() ? TPixelView(bg) : TPixelView();
  ci.X = coord(), ci.Y = coord();
  ci.FillColor = in.ConsumeIntegral<uint32_t>();
  TsGradArray pieces;
  // Malformed gradient text throws EConvertError; the catch lets the input go on with whatever
  // pieces then holds.
  try {
    ParseGradientData(in.ConsumeRandomLengthString(64), pieces);
  } catch (const EConvertError&) {
  }
  // The coverage mask is 0..20 on each side and starts fully set (255).
  TCoverage8 mask(in.ConsumeIntegralInRange(0, 20), in.ConsumeIntegralInRange(0, 20), 255);

  // Both views are made once, so every call below draws into the same dst and reads the same src,
  // and their effects pile up in the fuzzed order.
  const TPixelView d(dst), s(src);
  // A bounded number of calls keeps each input quick whatever its length;
  // blurs cost their area times their width, so an input makes one at most.
  int blurs = 0;
  // At most 48 calls. The loop also ends once the input is used up, because the provider would
  // only give default values from then on.
  for (int calls = 0; calls < 48 && in.remaining_bytes() > 0; ++calls) {
    TRect r = rect();
    const int state = in.ConsumeIntegralInRange(-3, 6);
    // Selector 27 falls to the default case.
    switch (in.ConsumeIntegralInRange(0, 27)) {
      case 0: FillRect32(d, r, in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint8_t>()); break;
      case 1: SetAlpha32(d, r, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint32_t>()); break;
      case 2: BlendColorRect(d, r, percent(), in.ConsumeIntegral<uint32_t>()); break;
      case 3: BlendBitmapRect(d, s, in.ConsumeIntegralInRange(-10, 300), Point(coord(), coord()), r); break;
      case 4: BlendBitmapKeyed(d, coord(), coord(), KeyPixel, percent(), r, s); break;
      // The comma runs the grey pass and then the tint in the same call.
      case 5: GrayBitmapKeyed(d, KeyPixel), TintBitmap(d, in.ConsumeIntegral<uint32_t>(), percent()); break;
      case 6: ColorizeByMask(d, s, in.ConsumeIntegral<uint32_t>()); break;
      case 7: TileTexture(d, r, s, rect(), in.ConsumeIntegralInRange(-2, 22)); break;
      case 8: TileTexture(d, r, md, DrawModeTable(in.ConsumeIntegralInRange(-2, 22))); break;
      case 9: TileMaskedTexture(d, r, ci, in.ConsumeBool() ? 0 : 10, md); break;
      case 10: TileGraphic(d, r, s); break;
      case 11: StretchCopy(d, r, s, rect()); break;
      case 12: CopyKeyed(d, coord(), coord(), s, r, in.ConsumeBool(), ci); break;
      case 13: CopyMasked(d, coord(), coord(), s, r, in.ConsumeIntegralInRange(-2, 30), in.ConsumeBool(), ci); break;
      case 14: {
        DrawBorder(d, r, in.ConsumeBool(), state, md, ci);
        std::vector<TRegionCut> cuts;
        // The cut list starts empty. Every cut the region routine reports must lie within d, or
        // the input traps.
        DrawBorderCutRegion(d, cuts, in.ConsumeBool(), state, md);
        for (const TRegionCut& c : cuts)
          if (c.R.Left < 0 || c.R.Top < 0 || c.R.Right > d.Width || c.R.Bottom > d.Height) __builtin_trap();
        break;
      }
      case 15:
        StretchMasked(coord(), coord(), coord(), coord(), in.ConsumeBool(), in.ConsumeIntegralInRange(-2, 30), s,
                      coord(), coord(), coord(), coord(), d);
        break;
      case 16: DrawMaskImage(d, Point(coord(), coord()), state, ci, md, in.ConsumeIntegralInRange(0, 2)); break;
      case 17: UpdateCornerPixels(d, md, state, in.ConsumeIntegralInRange(0, 15), ci); break;
      case 18: FillBorder32(d, r, coord(), 0xFF, coord(), coord(), coord()); break;
      case 19: CopyBorderBands(d, coord(), coord(), coord(), coord(), coord(), s, coord(), coord()); break;
      case 20: {
        TBitmap32 out;
        try {
          // Only EInvalidArgument is caught. Any other exception escapes the target and libFuzzer
          // reports it as a crash.
          ResampleBitmap(s, out, in.ConsumeIntegralInRange(-2, 64), in.ConsumeIntegralInRange(-2, 9),
                         in.ConsumeIntegralInRange(-2, 64));
        } catch (const EInvalidArgument&) {
        }
        break;
      }
      case 21:
        PaintGradient(d, r, pieces);
        PaintGradientTexture(d, rect(), pieces, in.ConsumeIntegralInRange(-10, 300), r, s);
        break;
      // Past a radius of about 34 the kernel is the whole 201 taps: wider ones only cost time.
      case 22:
        // blurs is incremented by both blur cases, so the first one of either kind runs and every
        // later one is skipped.
        if (++blurs <= 1) BlurMask8(mask, in.ConsumeIntegralInRange(-2, 40));
        break;
      case 23: {  // glow boxes cost their area times the blur: caption-sized, around the picture's edges
        if (++blurs > 1) break;
        const int x = in.ConsumeIntegralInRange(-16, 40), y = in.ConsumeIntegralInRange(-16, 40);
        // Width and height may be negative (down to -4), which gives inverted rectangles.
        r = Rect(x, y, x + in.ConsumeIntegralInRange(-4, 24), y + in.ConsumeIntegralInRange(-4, 16));
        TextGlow(d, r, mask, in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegralInRange(-3, 8), 15,
                 [](TCoverage8& m, const TRect& at) {
                   const TRect c = IntersectRect(at, Rect(0, 0, m.Width(), m.Height()));
                   for (int y = c.Top; y < c.Bottom; ++y)
                     for (int x = c.Left; x < c.Right; ++x) m.At(x, y) = 0;
                 });
        break;
      }
      case 24:
        DrawGlyph(s, in.ConsumeBool(), d, r, in.ConsumeIntegralInRange(-3, 8), percent(), in.ConsumeIntegralInRange(-1, 5),
                  in.ConsumeIntegralInRange(0, 3), in.ConsumeBool(), in.ConsumeIntegralInRange(-2, 30));
        break;
      case 25:
        // The tint is either NoTint or one fixed colour, so both the untinted and the tinted paths
        // run.
        DrawAlphaImage(r, rect(), d, in.ConsumeBool(), percent(), in.ConsumeBool() ? NoTint : 0x336699, in.ConsumeBool(),
                       ci, s);
        // Source and destination rectangles are swapped from the call above, reusing r as the
        // destination.
        CopyAlpha32(rect(), r, d, in.ConsumeBool(), ci, s);
        break;
      case 26: DrawArrow(d, 0x00FF00, r, in.ConsumeBool() ? adDown : adRight); break;
      default: PaintDisabledLook(d, in.ConsumeIntegralInRange(0, 3), 0x808080, Point(coord(), coord()), ci); break;
    }
  }
  // Reaching here means every call returned without trapping or an uncaught exception.
  return 0;
}
