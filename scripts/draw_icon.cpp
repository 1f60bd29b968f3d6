// Draws the application icon as raw RGBA pixels on standard output:
//   draw_icon <size>
// A white square with rounded corners carrying three dark slate discs (15, 23, 42): a large one
// at the upper right, a middle-sized one at the lower left and a small one at the lower right.
// Edges are anti-aliased by 8 x 8 supersampling. scripts/make-icons turns the output into the
// icon files under manifest/icons/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Disc {
    double cx, cy, r;  // in units of the icon's size
};

constexpr Disc kDiscs[] = {
    {0.635, 0.365, 0.215},  // large, upper right
    {0.330, 0.690, 0.150},  // middle, lower left
    {0.720, 0.745, 0.090},  // small, lower right
};
constexpr double kCornerRadius = 0.19;

bool inside_rounded_square(double x, double y) {
    const double r = kCornerRadius;
    const double dx = std::max({r - x, 0.0, x - (1.0 - r)});
    const double dy = std::max({r - y, 0.0, y - (1.0 - r)});
    return dx * dx + dy * dy <= r * r;
}

bool inside_disc(double x, double y) {
    for (const auto& d : kDiscs) {
        const double dx = x - d.cx, dy = y - d.cy;
        if (dx * dx + dy * dy <= d.r * d.r)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc > 1 ? std::atoi(argv[1]) : 32;
    if (size < 8 || size > 2048) {
        std::fprintf(stderr, "usage: draw_icon <size 8..2048>\n");
        return 2;
    }
    constexpr int kSamples = 8;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int covered = 0, dark = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSamples) / size;
                    const double y = (py + (sy + 0.5) / kSamples) / size;
                    if (!inside_rounded_square(x, y))
                        continue;
                    ++covered;
                    if (inside_disc(x, y))
                        ++dark;
                }
            }
            unsigned char* p = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            if (covered == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            // Colour: the mix of white and slate over the covered samples; alpha: the coverage.
            const double t = static_cast<double>(dark) / covered;
            p[0] = static_cast<unsigned char>(std::lround(255 + (15 - 255) * t));
            p[1] = static_cast<unsigned char>(std::lround(255 + (23 - 255) * t));
            p[2] = static_cast<unsigned char>(std::lround(255 + (42 - 255) * t));
            p[3] = static_cast<unsigned char>(std::lround(255.0 * covered / (kSamples * kSamples)));
        }
    }
    std::fwrite(pixels.data(), 1, pixels.size(), stdout);
    return 0;
}
