/*
 * Assigning a bitmap drops any pending maker and its header size. Pending stores a maker and a
 * size but no pixels. get() runs the maker once, which turns the handle into an ordinary owned
 * bitmap.
 */
#include "skin/acSkinPicture.h"

TacSkinPicture& TacSkinPicture::operator=(std::unique_ptr<TBitmap32> bitmap) {
  FBitmap = std::move(bitmap);
  FMaker.reset();
  // Zeroed so that Width and Height read the new bitmap instead of a stale header size.
  FWidth = FHeight = 0;
  return *this;
}

TacSkinPicture& TacSkinPicture::operator=(std::nullptr_t) { return *this = std::unique_ptr<TBitmap32>(); }

TacSkinPicture TacSkinPicture::Pending(int width, int height, std::shared_ptr<const TMaker> maker) {
  TacSkinPicture p;
  p.FMaker = std::move(maker);
  p.FWidth = width;
  p.FHeight = height;
  return p;
}

TBitmap32* TacSkinPicture::get() const {
  if (FMaker) {
    // Taken first: a maker that fails is not run again, its picture stays empty.
    const std::shared_ptr<const TMaker> maker = std::move(FMaker);
    FMaker.reset();
    FBitmap = std::make_unique<TBitmap32>();
    *FBitmap = (*maker)();
  }
  return FBitmap.get();
}
