// A way on foot through the gameplay scene that keeps clear of every solid
// collider (walls, furniture, trees, buildings, parked cars): a grid of 0.25 m
// cells over the ground, blocked where a body of the mother's size would touch
// a solid box, searched from her to the target and kept as the corners where
// the way turns. The key playtests walk these waypoints, as a player
// walks round a wall to the doorway instead of into it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/shapes.h"

namespace game_test {

class WalkRoute {
public:
    static constexpr float kCell = 0.25f;
    static constexpr float kHalf = 60;     // the grid covers |x|, |z| <= this
    static constexpr float kBody = 0.62f;  // half her width, with room for being off a cell's centre

    // Marks the cells that the solid colliders of the scene block, leaving out
    // those of `mover` and its children.
    WalkRoute(const engine::Engine& eng, const engine::GameObject& mover) : blocked_(kN * kN, 0) {
        eng.ForEachObject([&](engine::GameObject& go) {
            if (!go.activeInHierarchy() || Within(go, mover)) return;
            for (const auto& component : go.components())
                if (auto* c = dynamic_cast<engine::Collider*>(component.get()); c && c->enabled() && !c->isTrigger)
                    Block(c->WorldShape());
        });
    }

    // The corners of a clear way from `from` to `to`, ending at `to`; empty when none.
    // Standing close against a solid (she stepped up to the cot), the way begins
    // with a step back to the nearest clear cell.
    std::vector<engine::Vec3> Way(engine::Vec3 from, engine::Vec3 to) const {
        const int start = NearestOpen(Index(from)), goal = Index(to);
        if (start < 0 || goal < 0) return {};
        std::vector<int> came(kN * kN, -1);
        std::vector<float> cost(kN * kN, 1e30f);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        cost[start] = 0;
        open.push({0, start});
        while (!open.empty()) {
            const int at = open.top().second;
            open.pop();
            if (at == goal) break;
            const int ax = at % kN, az = at / kN;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = ax + dx, nz = az + dz;
                    if ((!dx && !dz) || nx < 0 || nz < 0 || nx >= kN || nz >= kN) continue;
                    const int n = nz * kN + nx;
                    // diagonal steps only where both side cells are open (no cut corners)
                    if ((blocked_[n] && n != goal) || (dx && dz && (blocked_[az * kN + nx] || blocked_[nz * kN + ax])))
                        continue;
                    const float c = cost[at] + ((dx && dz) ? 1.4142f : 1.0f);
                    if (c >= cost[n]) continue;
                    cost[n] = c;
                    came[n] = at;
                    const float h = std::hypot(float(nx - goal % kN), float(nz - goal / kN));
                    open.push({c + h, n});
                }
        }
        if (came[goal] < 0 && goal != start) return {};
        std::vector<int> cells;
        for (int c = goal; c != start; c = came[c]) cells.push_back(c);
        std::reverse(cells.begin(), cells.end());
        // Kept only where the way turns: each leg runs along an axis or a diagonal,
        // which is what holding one or two of the movement keys walks.
        std::vector<engine::Vec3> way{Centre(start)};
        int prev = start, dir = 0;
        for (size_t k = 0; k < cells.size(); ++k) {
            const int d = (cells[k] % kN - prev % kN) + 3 * (cells[k] / kN - prev / kN);
            if (k > 0 && d != dir) way.push_back(Centre(prev));
            dir = d;
            prev = cells[k];
        }
        way.push_back(Centre(goal));
        return way;
    }

    bool Blocked(engine::Vec3 p) const {
        const int i = Index(p);
        return i < 0 || blocked_[i];
    }

private:
    static constexpr int kN = static_cast<int>(2 * kHalf / kCell);

    // `at`, or the nearest open cell within a metre of it; -1 when none.
    int NearestOpen(int at) const {
        if (at < 0 || !blocked_[at]) return at;
        constexpr int kReach = static_cast<int>(1 / kCell);
        int best = -1;
        float bestDistance = 1e30f;
        for (int dz = -kReach; dz <= kReach; ++dz)
            for (int dx = -kReach; dx <= kReach; ++dx) {
                const int x = at % kN + dx, z = at / kN + dz;
                if (x < 0 || z < 0 || x >= kN || z >= kN || blocked_[z * kN + x]) continue;
                const float d = std::hypot(float(dx), float(dz));
                if (d < bestDistance) bestDistance = d, best = z * kN + x;
            }
        return best;
    }

    static bool Within(const engine::GameObject& go, const engine::GameObject& root) {
        for (const engine::GameObject* p = &go; p; p = p->parent())
            if (p == &root) return true;
        return false;
    }
    static int Index(engine::Vec3 p) {
        const int x = static_cast<int>(std::floor((p.x + kHalf) / kCell));
        const int z = static_cast<int>(std::floor((p.z + kHalf) / kCell));
        if (x < 0 || z < 0 || x >= kN || z >= kN) return -1;
        return z * kN + x;
    }
    static engine::Vec3 Centre(int i) {
        return {(i % kN + 0.5f) * kCell - kHalf, 0, (i / kN + 0.5f) * kCell - kHalf};
    }
    static engine::OrientedBox Body(float x, float z) {
        return engine::OrientedBox{{x, 1.0f, z}, {kBody, 0.9f, kBody}, {}};
    }

    void Block(const engine::Shape3D& shape) {
        const engine::Bounds3 b = engine::BoundsOf(shape);
        if (b.max.y < 0.1f || b.min.y > 1.9f) return;  // under her feet or over her head
        for (float z = b.min.z - kBody; z <= b.max.z + kBody + kCell; z += kCell)
            for (float x = b.min.x - kBody; x <= b.max.x + kBody + kCell; x += kCell) {
                const int i = Index({x, 0, z});
                if (i < 0 || blocked_[i]) continue;
                const engine::Vec3 c = Centre(i);
                if (engine::Overlaps(engine::Shape3D{Body(c.x, c.z)}, shape)) blocked_[i] = 1;
            }
    }

    std::vector<uint8_t> blocked_;
};

}  // namespace game_test
