// A skinned form moved 200 times with extended borders off and on: the
// median and worst time of one move (the border window follows each move),
// and the ratio of the two medians. Fails only when the border window was
// missing or a run left windows, GDI objects or device contexts behind.
//
// With arguments, also writes the border window's picture laid over a
// light background, the client read back from the screen, as a 24-bit BMP:
// the form's to the first path, a message box's to the second (the virtual
// display has no compositor to blend it).
#include "frames/acBorderForm.h"
#include "frames/acDialogs.h"
#include "frames/acEngineHooks.h"
#include "frames/sSkinProvider.h"
#include "framework/Forms.h"
#include "framework/WinUtils.h"
#include "tests/common/TimingSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include <windows.h>

using namespace timing;

namespace {

TForm* MakeForm() {
  auto* f = new TForm(nullptr);
  f->SetBorderStyle(TFormBorderStyle::bsSizeable);
  f->SetBounds(200, 200, 320, 220);
  f->SetCaption("Quarnel");
  new TsSkinProvider(f);
  f->Show();
  Pump();
  return f;
}

// Times of single moves, each to a new place and back to the start at the end.
std::vector<double> Moves(TForm* f, int count) {
  std::vector<double> t;
  for (int i = 0; i < count; ++i) {
    const int dx = (i % 20) * 7, dy = (i % 13) * 5;
    const double start = NowMs();
    SetWindowPos(f->Handle(), nullptr, 200 + dx, 200 + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    t.push_back(NowMs() - start);
  }
  return t;
}

bool WritePicture(TacBorderForm* b, HWND owner, const char* path) {
  if (!b || !b->PictureBits()) return false;
  const TacExBorderGeometry& g = b->Geometry();
  const int w = g.Width, h = g.Height;
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  const uint32_t bg = 0xF0F0F0;
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t p = b->PictureBits()[i], a = p >> 24;
    uint32_t px = 0;
    // d = s + bg * (255 - a) / 255 per colour byte (s premultiplied)
    for (int sh = 0; sh <= 16; sh += 8)
      px |= std::min<uint32_t>(255, ((p >> sh) & 0xFF) + ((bg >> sh) & 0xFF) * (255 - a) / 255) << sh;
    out[i] = px;
  }
  // The client as the window painted it on the screen.
  POINT origin{0, 0};
  ClientToScreen(owner, &origin);
  RECT br{}, client{};
  GetWindowRect(b->AForm, &br);
  GetClientRect(owner, &client);
  const TRect cr = Rect(0, 0, client.right, client.bottom);
  HDC screen = GetDC(nullptr);
  for (int y = 0; y < cr.Height(); ++y)
    for (int x = 0; x < cr.Width(); ++x) {
      const int bx = origin.x - br.left + x, by = origin.y - br.top + y;
      if (bx < 0 || by < 0 || bx >= w || by >= h) continue;
      const COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
      out[size_t(by) * size_t(w) + size_t(bx)] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  ReleaseDC(nullptr, screen);
  const int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{sizeof(ih), w, h, 1, 24, BI_RGB, DWORD(stride * h), 0, 0, 0, 0};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = fh.bfOffBits + ih.biSizeImage;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(&fh), sizeof(fh));
  file.write(reinterpret_cast<const char*>(&ih), sizeof(ih));
  std::vector<char> row(static_cast<size_t>(stride));
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = out[size_t(y) * size_t(w) + size_t(x)];
      row[size_t(x) * 3] = char(p & 0xFF);
      row[size_t(x) * 3 + 1] = char((p >> 8) & 0xFF);
      row[size_t(x) * 3 + 2] = char((p >> 16) & 0xFF);
    }
    file.write(row.data(), stride);
  }
  return true;
}

// The message box's picture, written from inside its own loop.
const char* BoxPath = nullptr;
bool BoxWritten = false;
void CALLBACK WriteBoxPicture(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", L"Quarnel");
  TacDialogWnd* d = box ? acDialogAdapterOf(box) : nullptr;
  TacBorderForm* b = d ? d->BorderForm() : nullptr;
  if (!b || !IsWindowVisible(b->AForm)) return;
  KillTimer(nullptr, timer);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  BoxWritten = WritePicture(b, box, BoxPath);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

struct TFigures {
  double Median = 0, Worst = 0;
};
TFigures Figures(std::vector<double> t) {
  if (t.empty()) return {};
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], t.back()};
}

}  // namespace

int main(int argc, char** argv) {
  Application->Initialize();
  InstallSkinEngineHooks();
  auto* manager = NewBuiltInSkinManager();
  manager->Effects.AllowGlowing = false;
  int failures = 0;
  const int count = TimingCount(200);
  TFigures off, on;
  int windowsBefore = 0, windowsAfter = 0;
  long gdiBefore = 0, gdiAfter = 0, dcsBefore = 0, dcsAfter = 0;
  for (bool ext : {false, true}) {
    manager->SetExtendedBorders(ext);
    TForm* f = MakeForm();
    Moves(f, 5);  // warm-up
    if (ext && !ProviderOf(f)->BorderForm()) ++failures;
    if (ext) {
      windowsBefore = ThreadWindows();
      gdiBefore = LiveGdiObjects();
      dcsBefore = LiveDeviceContexts();
    }
    (ext ? on : off) = Figures(Moves(f, count));
    if (ext) {
      windowsAfter = ThreadWindows();
      gdiAfter = LiveGdiObjects();
      dcsAfter = LiveDeviceContexts();
      if (argc > 1 && !WritePicture(ProviderOf(f)->BorderForm(), f->Handle(), argv[1])) ++failures;
    }
    delete f;
    Pump();
  }
  std::printf("%d moves of a 320 x 220 skinned form:\n", count);
  std::printf("  extended borders off: median %.3f ms, worst %.3f ms\n", off.Median, off.Worst);
  std::printf("  extended borders on:  median %.3f ms, worst %.3f ms\n", on.Median, on.Worst);
  if (off.Median > 0) std::printf("  on / off (medians): %.2fx\n", on.Median / off.Median);
  std::printf("thread windows %d -> %d, framework GDI objects %ld -> %ld, device contexts %ld -> %ld, failed runs %d\n",
              windowsBefore, windowsAfter, gdiBefore, gdiAfter, dcsBefore, dcsAfter, failures);
  if (windowsAfter > windowsBefore || gdiAfter > gdiBefore || dcsAfter > dcsBefore) ++failures;
  if (argc > 2) {
    manager->SetExtendedBorders(true);
    BoxPath = argv[2];
    SetTimer(nullptr, 0, 100, WriteBoxPicture);
    acMessageBoxAt("#33AA66 is on the clipboard.", "Quarnel", MB_OK | MB_ICONINFORMATION);
    if (!BoxWritten) ++failures;
  }
  delete manager;
  Application->Shutdown();
  return failures ? 1 : 0;
}
