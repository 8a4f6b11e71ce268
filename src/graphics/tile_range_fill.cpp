// The two movement-range fills. Both write the distance plane of one layer
// and do work bounded by the map's size: the step fill queues every cell at
// most once, the cost fill keeps one bucket a distance and takes every cell
// out of them once.
#include <algorithm>
#include <array>

#include "graphics/tile_map.h"

namespace vantor::graphics {
namespace {

constexpr uint8_t kFreeFrom = 0x80;
constexpr uint8_t kImpassableFrom = 0xC0;
// The largest distance the 8-bit plane holds apart from kUnreached.
constexpr int kLongestDistance = kUnreached - 1;

}  // namespace

void TileMap::stepRangeFill(int layer, int x, int y, int unitWidth, int unitHeight, int budget) {
  TileLayer* l = layerAt(layer);
  if (!l || !onMap(x, y)) return;
  const int uw = std::max(unitWidth, 0);
  const int uh = std::max(unitHeight, 0);
  const TilePlaneCells& costs = l->planes[static_cast<size_t>(TilePlane::Costs)];
  TilePlaneCells& distances = l->planes[static_cast<size_t>(TilePlane::Distances)];
  distances.fill(kUnreached);
  distances.set(indexOf(x, y), 0);

  // No cell of the strip that lies on the map is a wall; the strip runs
  // `length` cells from (column, row) in the direction (stepX, stepY).
  auto stripFree = [&](int column, int row, int stepX, int stepY, int length) {
    for (int k = 0; k < length; ++k) {
      const int cx = column + k * stepX;
      const int cy = row + k * stepY;
      if (!onMap(cx, cy)) break;
      if (costs.get(indexOf(cx, cy)) == kWall) return false;
    }
    return true;
  };

  size_t head = 0;
  size_t tail = 0;
  workQueue_[tail++] = indexOf(x, y);
  while (head < tail) {
    const int p = workQueue_[head++];
    const int px = p % width_;
    const int py = p / width_;
    const int next = distances.get(p) + 1;
    if (next > budget) continue;
    struct Move {
      int tx, ty;   // where the unit's corner goes
      bool allowed;
    };
    const std::array<Move, 4> moves = {{
        {px - 1, py, px - 1 >= 0 && stripFree(px - 1, py, 0, 1, uh)},
        {px + 1, py, px + uw < width_ && stripFree(px + uw, py, 0, 1, uh)},
        {px, py - 1, py - 1 >= 0 && stripFree(px, py - 1, 1, 0, uw)},
        {px, py + 1, py + uh < height_ && stripFree(px, py + uh, 1, 0, uw)},
    }};
    for (const Move& move : moves) {
      // A unit of width or height 0 could otherwise step off the map.
      if (!move.allowed || !onMap(move.tx, move.ty)) continue;
      const int target = indexOf(move.tx, move.ty);
      if (distances.get(target) <= next) continue;
      distances.set(target, static_cast<uint16_t>(next));
      workQueue_[tail++] = target;
    }
  }
}

void TileMap::costRangeFill(int layer, int x, int y, int budget) {
  TileLayer* l = layerAt(layer);
  if (!l || !onMap(x, y)) return;
  const int limit = std::clamp(budget, 0, kLongestDistance);
  const TilePlaneCells& costs = l->planes[static_cast<size_t>(TilePlane::Costs)];
  TilePlaneCells& distances = l->planes[static_cast<size_t>(TilePlane::Distances)];
  distances.fill(kUnreached);
  distances.set(indexOf(x, y), 0);

  // Bucket d holds the cells whose distance was lowered to d; a cell whose
  // distance went lower again since is passed over.
  std::vector<std::vector<int>> buckets(static_cast<size_t>(limit) + 1);
  buckets[0].push_back(indexOf(x, y));
  for (int d = 0; d <= limit; ++d) {
    std::vector<int>& bucket = buckets[static_cast<size_t>(d)];
    // Entering a free cell adds to this very bucket, so walk it by index.
    for (size_t i = 0; i < bucket.size(); ++i) {
      const int p = bucket[i];
      if (distances.get(p) != d) continue;
      const int px = p % width_;
      const int py = p / width_;
      const std::array<std::array<int, 2>, 4> neighbours = {{{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}};
      for (const auto& [nx, ny] : neighbours) {
        if (!onMap(nx, ny)) continue;
        const int target = indexOf(nx, ny);
        const uint16_t cost = costs.get(target);
        if (cost >= kImpassableFrom) continue;
        const int total = d + (cost >= kFreeFrom ? 0 : cost);
        if (total > limit || distances.get(target) <= total) continue;
        distances.set(target, static_cast<uint16_t>(total));
        buckets[static_cast<size_t>(total)].push_back(target);
      }
    }
    bucket.clear();
    bucket.shrink_to_fit();
  }
}

}  // namespace vantor::graphics
