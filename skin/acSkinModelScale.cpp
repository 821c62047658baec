// The skin model at a screen's scale: TacSkinModel::ForDpi and the copy it keeps.
#include "skin/acImageScale.h"
#include "skin/acSkinModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

namespace {

int16_t Scale16(int size, int dpi) {
  return int16_t(std::clamp(ScaleSize(size, dpi), int(INT16_MIN), int(INT16_MAX)));
}
uint8_t Scale8(int size, int dpi) { return uint8_t(std::clamp(ScaleSize(size, dpi), 0, 255)); }

// How a record's picture is cut: its cells and rows (none counted as one,
// the record then scaled whole) and its band widths.
TacCellCut RecordCut(const TsMaskData& md, const TRect& r) {
  TacCellCut cut;
  cut.Cols = md.ImageCount > 0 ? md.ImageCount : 1;
  cut.Rows = md.MaskType >= 0 ? md.MaskType + 1 : 1;
  cut.CellW = std::max(0, r.Width()) / cut.Cols;
  cut.CellH = std::max(0, r.Height()) / cut.Rows;
  cut.WL = md.WL, cut.WT = md.WT, cut.WR = md.WR, cut.WB = md.WB;
  return cut;
}

// Textures are pictures and tile: smooth, wrapped at their edges. Everything
// else is line art, and a picture with a mask row keeps the mask's key.
TacScaleStyle RecordStyle(const TsMaskData& md) {
  TacScaleStyle s;
  s.MaskRow = md.MaskType == 1;
  if (md.ImgType == itisaTexture && md.MaskType == 0) {
    s.Filter = TacScaleFilter::Smooth;
    s.Wrap = true;
  }
  return s;
}

bool SameStyle(const TacScaleStyle& a, const TacScaleStyle& b) {
  return a.Filter == b.Filter && a.MaskRow == b.MaskRow && a.Wrap == b.Wrap;
}

int64_t Area(const TacCellCut& cut) { return int64_t(cut.Width()) * cut.Height(); }

// A record (of a malformed skin) whose scaled picture no bitmap can hold
// draws nothing, as a record whose rectangle lies past its picture.
bool Fits(const TacCellCut& to) {
  return to.Width() <= TBitmap32::MaxDimension && to.Height() <= TBitmap32::MaxDimension;
}

// A JPEG texture keeps no rectangle: its whole picture is tiled.
bool WholePicture(const TsMaskData& md) { return md.Bmp && md.R.IsEmpty(); }

}  // namespace

class TacSkinScaler {
public:
  TacSkinScaler(const TacSkinModel& base, int dpi) : FBase(base), FDpi(dpi) {}
  // Nil when the copy would hold more pixels than a skin may.
  std::unique_ptr<TacSkinModel> Make();

private:
  // One rectangle of the master bitmap scaled into the copy's master bitmap.
  struct TSlot {
    TRect From;
    TacCellCut Cut;  // as the base cuts it
    TacScaleStyle Style;
    TPoint At;       // in the copy's master bitmap
  };
  // One own picture of a record, scaled once for all records that hold the same.
  struct TOwn {
    const TBitmap32* From;
    TRect R;
    TacCellCut Cut;
    TacScaleStyle Style;
    const TBitmap32* Scaled;  // the first record's copy
  };
  // One waiting picture of a record, to be scaled when it is made.
  struct TWaiting {
    const TacSkinPicture::TMaker* From;
    TRect R;
    TacCellCut Cut;
    TacScaleStyle Style;
    std::shared_ptr<const TacSkinPicture::TMaker> Scaled;
  };

  bool WithinPixelLimit() const;
  void ScaleGlobals(TacSkinModel& m) const;
  void ScaleSections(TacSkinModel& m) const;
  void ScaleRecords(TacSkinModel& m);
  TBitmap32 PackMaster(std::vector<TSlot>& slots) const;
  std::unique_ptr<TBitmap32> OwnPicture(const TBitmap32& from, const TRect& r, const TacCellCut& cut,
                                        const TacScaleStyle& style);
  TacSkinPicture WaitingPicture(const TacSkinPicture& from, const TRect& r, const TacCellCut& cut,
                                const TacScaleStyle& style);
  void ScaleShadows(TacSkinModel& m) const;

  const TacSkinModel& FBase;
  const int FDpi;
  std::vector<TOwn> FOwn;
  std::vector<TWaiting> FWaiting;
};

bool TacSkinScaler::WithinPixelLimit() const {
  int64_t total = Area(ScaleCut(TacCellCut{1, 1, FBase.ShdaTemplate.Width(), FBase.ShdaTemplate.Height()}, FDpi)) +
                  Area(ScaleCut(TacCellCut{1, 1, FBase.ShdiTemplate.Width(), FBase.ShdiTemplate.Height()}, FDpi));
  for (const TsMaskData& md : FBase.ma) {
    const TRect r = WholePicture(md) ? Rect(0, 0, md.Bmp.Width(), md.Bmp.Height()) : md.R;
    total += Area(ScaleCut(RecordCut(md, r), FDpi));
  }
  for (const TsPatternData& p : FBase.pa)
    if (p.Img) total += Area(ScaleCut(TacCellCut{1, 1, p.Img->Width(), p.Img->Height()}, FDpi));
  return total <= MaxSkinTotalPixels;
}

void TacSkinScaler::ScaleGlobals(TacSkinModel& m) const {
  TsSkinData& d = m.CommonSkinData;
  d = FBase.CommonSkinData;
  for (int16_t* size : {&d.Shadow1Offset, &d.Shadow1Blur, &d.ExBorderWidth, &d.ExTitleHeight, &d.ExMaxHeight,
                        &d.ExContentOffs, &d.ExCenterOffs, &d.ExShadowOffs, &d.ExShadowOffsR, &d.ExShadowOffsT,
                        &d.ExShadowOffsB, &d.BISpacing, &d.BIRightMargin, &d.BILeftMargin, &d.BITopMargin,
                        &d.BICloseGlow, &d.BICloseGlowMargin, &d.BIMaxGlow, &d.BIMaxGlowMargin, &d.BIMinGlow,
                        &d.BIMinGlowMargin})
    *size = Scale16(*size, FDpi);
  m.ConstData = FBase.ConstData;
  m.Palette = FBase.Palette;
  m.SkinIsPacked = FBase.SkinIsPacked;
  m.FHueOffset = FBase.FHueOffset;
  m.FSaturation = FBase.FSaturation;
  m.FExtendedBorders = FBase.FExtendedBorders;
}

void TacSkinScaler::ScaleSections(TacSkinModel& m) const {
  m.gd = FBase.gd;
  for (TsGeneralData& g : m.gd) {
    g.GlowMargin = ScaleSize(g.GlowMargin, FDpi);
    g.GlowSize = Scale8(g.GlowSize, FDpi);
    g.HotGlowSize = Scale8(g.HotGlowSize, FDpi);
    for (TsGenState& s : g.Props) s.GlowSize = Scale8(s.GlowSize, FDpi);
  }
}

std::unique_ptr<TBitmap32> TacSkinScaler::OwnPicture(const TBitmap32& from, const TRect& r, const TacCellCut& cut,
                                                     const TacScaleStyle& style) {
  // Records naming the same file hold equal pictures.
  for (const TOwn& o : FOwn)
    if (o.R == r && o.Cut == cut && SameStyle(o.Style, style) && (o.From == &from || *o.From == from))
      return std::make_unique<TBitmap32>(*o.Scaled);
  auto scaled = std::make_unique<TBitmap32>(ScaleCells(from, Point(r.Left, r.Top), cut, FDpi, style));
  FOwn.push_back(TOwn{&from, r, cut, style, scaled.get()});
  return scaled;
}

TacSkinPicture TacSkinScaler::WaitingPicture(const TacSkinPicture& from, const TRect& r, const TacCellCut& cut,
                                             const TacScaleStyle& style) {
  // Scaled when made, so that a copy makes no picture the base has not made.
  const TacCellCut to = ScaleCut(cut, FDpi);
  for (const TWaiting& w : FWaiting)
    if (w.From == from.Maker().get() && w.R == r && w.Cut == cut && SameStyle(w.Style, style))
      return TacSkinPicture::Pending(to.Width(), to.Height(), w.Scaled);
  auto scaled = std::make_shared<const TacSkinPicture::TMaker>(
      [inner = from.Maker(), at = Point(r.Left, r.Top), cut, dpi = FDpi, style] {
        return ScaleCells((*inner)(), at, cut, dpi, style);
      });
  FWaiting.push_back(TWaiting{from.Maker().get(), r, cut, style, scaled});
  return TacSkinPicture::Pending(to.Width(), to.Height(), scaled);
}

TBitmap32 TacSkinScaler::PackMaster(std::vector<TSlot>& slots) const {
  // Shelves, tallest first, about square (a little wider than the root of
  // the slots' area) and at least as wide as the widest slot.
  std::vector<std::pair<TacCellCut, TSlot*>> order;
  int64_t area = 0;
  int width = 0;
  for (TSlot& s : slots) {
    order.emplace_back(ScaleCut(s.Cut, FDpi), &s);
    area += Area(order.back().first);
    width = std::max(width, order.back().first.Width());
  }
  width = std::max(width, int(std::sqrt(double(area)) * 1.2));
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first.Height() > b.first.Height(); });
  int x = 0, y = 0, shelf = 0;
  for (auto& [to, s] : order) {
    if (x + to.Width() > width) x = 0, y += shelf, shelf = 0;
    s->At = Point(x, y);
    x += to.Width();
    shelf = std::max(shelf, to.Height());
  }
  TBitmap32 master;
  if (y + shelf == 0) return master;
  master.SetSize(width, y + shelf);
  for (const TSlot& s : slots)
    ScaleCellsInto(FBase.MasterBitmap, Point(s.From.Left, s.From.Top), s.Cut, FDpi, s.Style, master, s.At);
  return master;
}

void TacSkinScaler::ScaleRecords(TacSkinModel& m) {
  const TRect masterBounds = Rect(0, 0, FBase.MasterBitmap.Width(), FBase.MasterBitmap.Height());
  std::vector<TSlot> slots;
  std::vector<int> slotOf(FBase.ma.size(), -1);
  m.ma.resize(FBase.ma.size());
  for (size_t i = 0; i < FBase.ma.size(); ++i) {
    const TsMaskData& from = FBase.ma[i];
    TsMaskData& md = m.ma[i];
    md.ClassName = from.ClassName;
    md.PropertyName = from.PropertyName;
    md.ImageCount = from.ImageCount;
    md.MaskType = from.MaskType;
    md.DrawMode = from.DrawMode;
    md.ImgType = from.ImgType;
    md.CornerType = from.CornerType;
    md.Manager = &m;
    md.BorderWidth = Scale16(from.BorderWidth, FDpi);
    md.WL = Scale16(from.WL, FDpi), md.WT = Scale16(from.WT, FDpi);
    md.WR = Scale16(from.WR, FDpi), md.WB = Scale16(from.WB, FDpi);
    const TacScaleStyle style = RecordStyle(from);
    if (from.Bmp) {
      const bool whole = WholePicture(from);
      const TRect r = whole ? Rect(0, 0, from.Bmp.Width(), from.Bmp.Height()) : from.R;
      const TacCellCut cut = RecordCut(from, r);
      const TacCellCut to = ScaleCut(cut, FDpi);
      if (!Fits(to))
        md.Bmp = std::make_unique<TBitmap32>();
      else if (from.Bmp.Waiting())
        md.Bmp = WaitingPicture(from.Bmp, r, cut, style);
      else
        md.Bmp = OwnPicture(*from.Bmp, r, cut, style);
      md.R = whole ? TRect() : Rect(0, 0, to.Width(), to.Height());
      continue;
    }
    const TacCellCut cut = RecordCut(from, from.R);
    const TacCellCut to = ScaleCut(cut, FDpi);
    md.R = Rect(0, 0, to.Width(), to.Height());
    // Placed past the picture below: no pixels, or too many for one bitmap.
    if (IntersectRect(from.R, masterBounds).IsEmpty() || Area(to) == 0 || !Fits(to)) continue;
    for (size_t s = 0; s < slots.size() && slotOf[i] < 0; ++s)
      if (slots[s].From == from.R && slots[s].Cut == cut && SameStyle(slots[s].Style, style)) slotOf[i] = int(s);
    if (slotOf[i] < 0) {
      slotOf[i] = int(slots.size());
      slots.push_back(TSlot{from.R, cut, style, {}});
    }
  }
  m.MasterBitmap = PackMaster(slots);
  for (size_t i = 0; i < m.ma.size(); ++i) {
    TsMaskData& md = m.ma[i];
    if (FBase.ma[i].Bmp) continue;
    // A record with no pixels in the master bitmap lies past the copy's too.
    const TPoint at = slotOf[i] >= 0 ? slots[size_t(slotOf[i])].At : Point(m.MasterBitmap.Width(), 0);
    md.R = OffsetRect(md.R, at.X, at.Y);
  }
}

void TacSkinScaler::ScaleShadows(TacSkinModel& m) const {
  const TRect& s = FBase.FormShadowSize;
  m.FormShadowSize = Rect(ScaleSize(s.Left, FDpi), ScaleSize(s.Top, FDpi), ScaleSize(s.Right, FDpi),
                          ScaleSize(s.Bottom, FDpi));
  // The templates are nine-sliced by the skin's border picture widths, else by the shadow margins.
  TRect bands = s;
  if (FBase.IsValidImgIndex(FBase.ConstData.ExBorder)) {
    const TsMaskData& md = FBase.ma[size_t(FBase.ConstData.ExBorder)];
    bands = Rect(md.WL, md.WT, md.WR, md.WB);
  }
  for (auto [from, to] : {std::pair{&FBase.ShdaTemplate, &m.ShdaTemplate}, std::pair{&FBase.ShdiTemplate, &m.ShdiTemplate}}) {
    const TacCellCut cut{1, 1, from->Width(), from->Height(), bands.Left, bands.Top, bands.Right, bands.Bottom};
    *to = ScaleCells(*from, Point(0, 0), cut, FDpi, TacScaleStyle{});
  }
}

std::unique_ptr<TacSkinModel> TacSkinScaler::Make() {
  if (!WithinPixelLimit()) return nullptr;
  auto m = std::make_unique<TacSkinModel>();
  m->FDpi = FDpi;
  m->FScaledFrom = &FBase;
  ScaleGlobals(*m);
  ScaleSections(*m);
  ScaleRecords(*m);
  for (const TsPatternData& p : FBase.pa) {
    TsPatternData& q = m->pa.emplace_back();
    q.ClassName = p.ClassName;
    q.PropertyName = p.PropertyName;
    if (p.Img)
      q.Img = std::make_unique<TBitmap32>(ScaleCells(*p.Img, Point(0, 0), TacCellCut{1, 1, p.Img->Width(), p.Img->Height()},
                                                     FDpi, TacScaleStyle{TacScaleFilter::Smooth, false, true}));
  }
  ScaleShadows(*m);
  return m;
}

const TacSkinModel& TacSkinModel::ForDpi(int dpi) const {
  if (FScaledFrom) return FScaledFrom->ForDpi(dpi);
  dpi = std::min(dpi, MaxSkinDpi);
  if (dpi <= BaseDpi || gd.empty()) return *this;
  // The skin's state (announced or not, its folder) changes without a load:
  // a copy follows it.
  auto follow = [this](TacSkinModel& copy) -> const TacSkinModel& {
    copy.CommonSkinData.Active = CommonSkinData.Active;
    if (copy.CommonSkinData.SkinPath != CommonSkinData.SkinPath) copy.CommonSkinData.SkinPath = CommonSkinData.SkinPath;
    return copy;
  };
  for (const auto& [at, copy] : FScaled)
    if (at == dpi) return copy ? follow(*copy) : *this;
  std::unique_ptr<TacSkinModel> copy;
  try {
    copy = TacSkinScaler(*this, dpi).Make();
  } catch (const std::exception&) {
    copy.reset();  // no memory for it, or a picture too large: painted unscaled
  }
  FScaled.emplace_back(dpi, std::move(copy));
  return FScaled.back().second ? follow(*FScaled.back().second) : *this;
}
