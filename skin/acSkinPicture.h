// The own picture of a skin image record, made when first asked for.
//
// A skin names many pictures that no window of a session ever shows (glows,
// caption glyphs of other window kinds, ...). A load keeps those as a maker:
// the file's bytes and the steps that turn them into the picture (decoding,
// pixel preparation, colour adjustment, scaling). Its size is known from the
// file's header, so layouts and budgets need no pixels.
//
// The handle behaves like the std::unique_ptr<TBitmap32> it replaces: `->`,
// `*` and get() give the picture, making it first. Width() and Height() tell
// the size without making it. A maker that fails (a picture damaged behind a
// sound header) raises its ESkinError once, from the call that asked; the
// picture is empty from then on and draws nothing.
#pragma once
#include "framework/core/Bitmap32.h"

#include <cstddef>
#include <functional>
#include <memory>

class TacSkinPicture {
public:
  using TMaker = std::function<TBitmap32()>;

  TacSkinPicture() = default;
  TacSkinPicture(std::nullptr_t) {}
  TacSkinPicture(std::unique_ptr<TBitmap32> bitmap) : FBitmap(std::move(bitmap)) {}
  TacSkinPicture(TacSkinPicture&&) = default;
  TacSkinPicture& operator=(TacSkinPicture&&) = default;
  TacSkinPicture& operator=(std::unique_ptr<TBitmap32> bitmap);
  TacSkinPicture& operator=(std::nullptr_t);

  // A picture of width x height made by maker when first asked for. Pictures
  // sharing one maker are equal (the scaled copies are made once per maker).
  static TacSkinPicture Pending(int width, int height, std::shared_ptr<const TMaker> maker);

  explicit operator bool() const { return FBitmap || FMaker; }
  friend bool operator==(const TacSkinPicture& p, std::nullptr_t) { return !p; }
  friend bool operator!=(const TacSkinPicture& p, std::nullptr_t) { return bool(p); }

  // The picture, made now when it waits; nil when there is none.
  TBitmap32* get() const;
  TBitmap32& operator*() const { return *get(); }
  TBitmap32* operator->() const { return get(); }
  void reset() { *this = nullptr; }

  // Without making it.
  int Width() const { return FMaker ? FWidth : FBitmap ? FBitmap->Width() : 0; }
  int Height() const { return FMaker ? FHeight : FBitmap ? FBitmap->Height() : 0; }
  bool Waiting() const { return FMaker != nullptr; }
  // The maker of a waiting picture (nil else).
  const std::shared_ptr<const TMaker>& Maker() const { return FMaker; }

private:
  mutable std::unique_ptr<TBitmap32> FBitmap;
  mutable std::shared_ptr<const TMaker> FMaker;
  int FWidth = 0, FHeight = 0;
};
