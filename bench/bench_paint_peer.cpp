// The pixel routines against pixman's nearest operation on the same buffers,
// in one run, with memset and memcpy beside them; after the run a table of
// ours / pixman (and of fills and gradients / memset) against the targets,
// from the fastest repetition of each (--benchmark_repetitions=5 is a good
// choice on a busy machine).
//   fill ~ pixman_fill; colour blend ~ OVER of a translucent solid colour;
//   bitmap and keyed blend ~ OVER of an opaque picture through a constant
//   mask; masked copy ~ OVER through a component-alpha mask; tiling ~ SRC of
//   a repeated 64x64 picture; mode-0 gradient ~ SRC of a three-stop linear
//   gradient.
#include "bench/BenchPixels.h"
#include "paint/acCpuKernels.h"
#include "paint/sGradient.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A pixman image over the pixels of a bitmap (rows w x 4 bytes apart).
pixman_image_t* Image(pixman_format_code_t format, uint32_t* bits, int w, int h) {
  return pixman_image_create_bits(format, w, h, bits, w * 4);
}
pixman_image_t* Solid(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
  const pixman_color_t c{r, g, b, a};
  return pixman_image_create_solid_fill(&c);
}

struct TImages {
  TImages() = default;
  TImages(TImages&& o) noexcept : Held(std::move(o.Held)) {}
  std::vector<pixman_image_t*> Held;
  pixman_image_t* operator()(pixman_image_t* i) { return Held.push_back(i), i; }
  ~TImages() {
    for (pixman_image_t* i : Held) pixman_image_unref(i);
  }
};

// One routine and its peer at one size: each a loop body over prepared buffers.
struct TPair {
  std::function<void()> Ours, Peer;
};
using TMaker = std::function<TPair(int w, int h)>;

struct TCase {
  const char* Name;
  double PeerTarget;    // ours / pixman at most
  double MemsetTarget;  // ours / memset at most, 256x256 and up (0: none)
  TMaker Make;
};

// The buffers of every case live for the whole run.
std::vector<std::shared_ptr<void>> keep;
template <typename T>
T& Keep(T&& v) {
  auto p = std::make_shared<std::decay_t<T>>(std::move(v));
  keep.push_back(p);
  return *p;
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  cases.push_back({"fill", 1.0, 1.5, [](int w, int h) {
                     TBitmap32& d = Keep(TBitmap32(w, h));
                     return TPair{[&d, w, h] { FillRect32(d, Rect(0, 0, w, h), 0x336699, 0xFF); },
                                  [&d, w, h] { pixman_fill(d.Bits(), w, 32, 0, 0, w, h, 0xFF996633u); }};
                   }});
  cases.push_back({"colour blend", 0.5, 0, [](int w, int h) {
                     TBitmap32& d = Keep(Noise(w, h, 2));
                     TImages& im = Keep(TImages());
                     pixman_image_t* dst = im(Image(PIXMAN_a8r8g8b8, d.Bits(), w, h));
                     // 60 % of the pixel stays: the colour at 40 % coverage, premultiplied.
                     pixman_image_t* src = im(Solid(0x9999 * 2 / 5, 0x6666 * 2 / 5, 0x3333 * 2 / 5, 0x6666));
                     return TPair{[&d, w, h] { BlendColorRect(d, Rect(0, 0, w, h), 60, 0x336699); },
                                  [=] { pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h); }};
                   }});
  auto throughConstantMask = [](uint16_t alpha, bool keyed) {
    return [=](int w, int h) {
      TBitmap32& s = Keep(Noise(w, h, 3));
      TBitmap32& d = Keep(Noise(w, h, 4));
      if (keyed)
        for (size_t i = 0; i < s.PixelCount(); i += 8) s.Bits()[i] = KeyPixel;  // an eighth keyed out
      TImages& im = Keep(TImages());
      pixman_image_t* src = im(Image(PIXMAN_x8r8g8b8, s.Bits(), w, h));
      pixman_image_t* dst = im(Image(PIXMAN_a8r8g8b8, d.Bits(), w, h));
      pixman_image_t* mask = im(Solid(0, 0, 0, alpha));
      std::function<void()> ours;
      if (keyed)
        ours = [&d, &s, w, h] { BlendBitmapKeyed(d, 0, 0, KeyPixel, 40, Rect(0, 0, w, h), s); };
      else
        ours = [&d, &s, w, h] { BlendBitmapRect(d, s, 128, Point(0, 0), Rect(0, 0, w, h)); };
      return TPair{ours, [=] { pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, w, h); }};
    };
  };
  cases.push_back({"bitmap blend", 0.5, 0, throughConstantMask(0x8000, false)});
  cases.push_back({"keyed blend", 0.5, 0, throughConstantMask(0x9999, true)});
  cases.push_back({"masked copy", 0.5, 0, [](int w, int h) {
                     TBitmap32& s = Keep(Noise(w, 2 * h, 7));  // the picture over its mask
                     TBitmap32& d = Keep(Noise(w, h, 8));
                     for (int y = 0; y < h; y += 3) s.SetPixel(y % w, y, KeyPixel);
                     TImages& im = Keep(TImages());
                     pixman_image_t* src = im(Image(PIXMAN_a8r8g8b8, s.Bits(), w, h));
                     pixman_image_t* mask = im(Image(PIXMAN_a8r8g8b8, s.Bits() + size_t(w) * h, w, h));
                     pixman_image_set_component_alpha(mask, 1);
                     pixman_image_t* dst = im(Image(PIXMAN_a8r8g8b8, d.Bits(), w, h));
                     return TPair{[&d, &s, w, h] { CopyMasked(d, 0, 0, s, Rect(0, 0, w, h), h, false, TCacheInfo()); },
                                  [=] { pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, w, h); }};
                   }});
  cases.push_back({"tiling", 1.0, 0, [](int w, int h) {
                     TBitmap32& t = Keep(Noise(64, 64, 9));
                     TBitmap32& d = Keep(TBitmap32(w, h));
                     TImages& im = Keep(TImages());
                     pixman_image_t* src = im(Image(PIXMAN_a8r8g8b8, t.Bits(), 64, 64));
                     pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
                     pixman_image_t* dst = im(Image(PIXMAN_a8r8g8b8, d.Bits(), w, h));
                     return TPair{[&d, &t, w, h] {
                                    TRect r = Rect(0, 0, w, h);
                                    TileTexture(d, r, t, Rect(0, 0, 64, 64), 0);
                                  },
                                  [=] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h); }};
                   }});
  cases.push_back({"gradient", 0.5, 1.5, [](int w, int h) {
                     TBitmap32& d = Keep(TBitmap32(w, h));
                     TsGradArray& pieces = Keep(TsGradArray());
                     // White to 0xF2F9FC over the top half, then to grey.
                     ParseGradientData("16777215;16579058;50;0;0;16579058;8421504;50;0;0", pieces);
                     TImages& im = Keep(TImages());
                     const pixman_point_fixed_t p1{0, 0}, p2{0, pixman_int_to_fixed(h - 1)};
                     const pixman_gradient_stop_t stops[3] = {
                         {pixman_double_to_fixed(0.0), {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
                         {pixman_double_to_fixed(0.5), {0xF2F2, 0xF9F9, 0xFCFC, 0xFFFF}},
                         {pixman_double_to_fixed(1.0), {0x8080, 0x8080, 0x8080, 0xFFFF}}};
                     pixman_image_t* src = im(pixman_image_create_linear_gradient(&p1, &p2, stops, 3));
                     pixman_image_t* dst = im(Image(PIXMAN_a8r8g8b8, d.Bits(), w, h));
                     return TPair{[&d, &pieces, w, h] { PaintGradient(d, Rect(0, 0, w, h), pieces); },
                                  [=] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h); }};
                   }});
  return cases;
}

const int sizes[3][2] = {{129, 26}, {256, 256}, {1920, 1080}};

void Register(const std::string& name, int w, int h, std::function<void()> body) {
  benchmark::RegisterBenchmark(name.c_str(), [body, w, h](benchmark::State& state) {
    for (auto _ : state) {
      body();
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
  });
}

std::string Key(const std::string& what, const char* who, int w, int h) {
  return what + "/" + who + "/" + std::to_string(w) + "x" + std::to_string(h);
}

// Keeps the least processor time per iteration (ns) of each benchmark's
// repetitions as it prints them: other work on the machine (it is shared)
// then counts less than in the mean of wall time.
class TCollector : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const auto [at, added] = Ns.emplace(r.run_name.function_name, r.GetAdjustedCPUTime());
      if (!added) at->second = std::min(at->second, r.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<TCase> cases = Cases();
  for (auto [w, h] : sizes) {
    TBitmap32& src = Keep(Noise(w, h, 1));
    TBitmap32& dst = Keep(TBitmap32(w, h));
    Register(Key("memset", "c", w, h), w, h, [&dst] { std::memset(dst.Bits(), 0x5A, dst.PixelCount() * 4); });
    Register(Key("memcpy", "c", w, h), w, h,
             [&dst, &src] { std::memcpy(dst.Bits(), src.Bits(), src.PixelCount() * 4); });
    for (const TCase& c : cases) {
      const TPair pair = c.Make(w, h);
      Register(Key(c.Name, "ours", w, h), w, h, pair.Ours);
      Register(Key(c.Name, "pixman", w, h), w, h, pair.Peer);
    }
  }
  benchmark::Initialize(&argc, argv);
  TCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\npixel kernels: %s\n", RowKernels().Name);
  std::printf("%-13s %-10s %10s %10s %7s %7s %9s %7s\n", "routine", "size", "ours ns", "pixman ns", "ratio", "target",
              "/memset", "target");
  int missed = 0;
  for (const TCase& c : cases)
    for (auto [w, h] : sizes) {
      const auto ours = collector.Ns.find(Key(c.Name, "ours", w, h)), peer = collector.Ns.find(Key(c.Name, "pixman", w, h));
      if (ours == collector.Ns.end() || peer == collector.Ns.end()) continue;
      const double ratio = ours->second / peer->second;
      bool miss = ratio > c.PeerTarget;
      std::printf("%-13s %4dx%-5d %10.0f %10.0f %7.2f %7.2f", c.Name, w, h, ours->second, peer->second, ratio,
                  c.PeerTarget);
      const auto ms = collector.Ns.find(Key("memset", "c", w, h));
      if (c.MemsetTarget > 0 && ms != collector.Ns.end()) {
        const double m = ours->second / ms->second;
        const bool counts = w * h >= 256 * 256;
        if (counts) miss = miss || m > c.MemsetTarget;
        std::printf(" %9.2f %7s", m, counts ? std::to_string(c.MemsetTarget).substr(0, 4).c_str() : "-");
      }
      std::printf("%s\n", miss ? "  over target" : "");
      missed += miss;
    }
  std::printf("%d of the figures over target\n", missed);
  benchmark::Shutdown();
  return 0;
}
