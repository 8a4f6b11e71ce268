// Which OpenGL renderers count as a software rasteriser, for which the
// automatic choice takes SDL's software renderer instead.
#include <gtest/gtest.h>

#include "platform/sdl/renderer_choice.h"

namespace vantor::platform {
namespace {

TEST(RendererChoiceTest, SoftwareRasterisersAreKnownByTheirNames) {
  struct Case {
    const char* name;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 Software Rasterizer", true},
      {"swrast", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(softwareRasteriserName(c.name), c.software) << c.name;
  EXPECT_FALSE(softwareRasteriserName(nullptr));
}

}  // namespace
}  // namespace vantor::platform
