#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"

namespace engine {

namespace {

enum class Phase { Exit, Enter, Stay };

void Send(Component& c, Phase p, Collider& other) {
    switch (p) {
        case Phase::Enter: c.OnTriggerEnter(other); break;
        case Phase::Stay: c.OnTriggerStay(other); break;
        case Phase::Exit: c.OnTriggerExit(other); break;
    }
}

void Send(Component& c, Phase p, Collider2D& other) {
    switch (p) {
        case Phase::Enter: c.OnTriggerEnter2D(other); break;
        case Phase::Stay: c.OnTriggerStay2D(other); break;
        case Phase::Exit: c.OnTriggerExit2D(other); break;
    }
}

// --- The grid ---------------------------------------------------------------------

// A box of grid cells, inclusive; 2D bounds use one layer.
struct CellBox {
    int32_t lo[3] = {0, 0, 0}, hi[3] = {-1, -1, -1};
    size_t count() const {
        size_t n = 1;
        for (int a = 0; a < 3; ++a) n *= static_cast<size_t>(hi[a] - lo[a] + 1);
        return n;
    }
};

constexpr int32_t kCellLimit = 1 << 20;     // cell coordinates fit in 21 bits
constexpr size_t kMostCellsPerCollider = 64;  // larger ones are tested against all

uint64_t CellKey(int32_t x, int32_t y, int32_t z) {
    auto field = [](int32_t v) { return static_cast<uint64_t>(v + kCellLimit); };
    return field(x) << 42 | field(y) << 21 | field(z);
}

// Cells hashed into a fixed number of buckets, each a list of colliders' places.
// Cells that share a bucket only add candidates, never lose one. Every list node
// lives in one reused array, so colliders moving about allocate nothing.
class CellGrid {
public:
    // Empties the grid and sizes it for about `colliders` colliders.
    void Reset(size_t colliders) {
        size_t n = 64;
        while (n < 4 * colliders) n *= 2;
        buckets_.assign(n, kNone);
        nodes_.clear();
        free_ = kNone;
    }

    void Insert(uint64_t cell, uint32_t proxy) {
        int32_t node;
        if (free_ != kNone) {
            node = free_;
            free_ = nodes_[static_cast<size_t>(node)].next;
        } else {
            node = static_cast<int32_t>(nodes_.size());
            nodes_.emplace_back();
        }
        int32_t& head = buckets_[Bucket(cell)];
        nodes_[static_cast<size_t>(node)] = {proxy, head};
        head = node;
    }

    void Erase(uint64_t cell, uint32_t proxy) {
        for (int32_t* link = &buckets_[Bucket(cell)]; *link != kNone; link = &nodes_[static_cast<size_t>(*link)].next) {
            Node& n = nodes_[static_cast<size_t>(*link)];
            if (n.proxy != proxy) continue;
            const int32_t gone = *link;
            *link = n.next;
            n.next = free_;
            free_ = gone;
            return;
        }
    }

    // Every place listed in the bucket of `cell` (those of other cells too).
    template <class F>
    void ForEachIn(uint64_t cell, F&& f) const {
        for (int32_t i = buckets_[Bucket(cell)]; i != kNone; i = nodes_[static_cast<size_t>(i)].next)
            f(nodes_[static_cast<size_t>(i)].proxy);
    }

private:
    static constexpr int32_t kNone = -1;
    struct Node {
        uint32_t proxy = 0;
        int32_t next = kNone;
    };
    size_t Bucket(uint64_t cell) const {
        // Every bit of every coordinate reaches the low bits, so that neighbouring
        // cells spread over the buckets.
        uint64_t h = cell;
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        h ^= h >> 31;
        return static_cast<size_t>(h) & (buckets_.size() - 1);
    }

    std::vector<int32_t> buckets_ = std::vector<int32_t>(64, kNone);
    std::vector<Node> nodes_;
    int32_t free_ = kNone;  // the first unused node
};

struct Extent {
    double min[3], max[3];
    int axes;
};

Extent ExtentOf(const Bounds3& b) { return {{b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z}, 3}; }
Extent ExtentOf(const Bounds2& b) { return {{b.min.x, b.min.y, 0}, {b.max.x, b.max.y, 0}, 2}; }
bool OverlapsNothing(const Bounds3&) { return false; }
bool OverlapsNothing(const Bounds2& b) { return b.empty; }

// The cells `b` covers, widened by the slack the bounds test allows, or false when
// the bounds are not finite or lie beyond the grid's reach.
bool CellsOf(const Extent& e, double cell, CellBox& out) {
    double magnitude = 0;
    for (int a = 0; a < e.axes; ++a) {
        if (!std::isfinite(e.min[a]) || !std::isfinite(e.max[a])) return false;
        magnitude = std::max({magnitude, std::fabs(e.min[a]), std::fabs(e.max[a])});
    }
    // The bounds test lets two boxes count as touching within 1e-5 of the larger
    // coordinate; each side widened by its own share covers that.
    const double pad = 1e-5 * (1.0 + magnitude);
    for (int a = 0; a < e.axes; ++a) {
        const double lo = std::floor((e.min[a] - pad) / cell), hi = std::floor((e.max[a] + pad) / cell);
        if (lo < -kCellLimit + 1 || hi > kCellLimit - 1) return false;
        out.lo[a] = static_cast<int32_t>(lo);
        out.hi[a] = static_cast<int32_t>(hi);
    }
    for (int a = e.axes; a < 3; ++a) out.lo[a] = out.hi[a] = 0;
    return true;
}

// Two registration numbers, the earlier first, with the colliders' places in the
// table (for delivery without a search).
struct Pair {
    uint64_t first, second;
    uint32_t firstProxy, secondProxy;
    bool operator<(const Pair& o) const { return first != o.first ? first < o.first : second < o.second; }
    bool operator==(const Pair& o) const { return first == o.first && second == o.second; }
};

// The colliders of one dimension and their overlapping pairs.
//
// Each registered collider has a proxy that keeps its world shape and bounds; a
// step recomputes them only for colliders whose transform or shaping fields
// changed, or that came, went or switched trigger. Pairs between unchanged
// colliders carry over; each changed collider looks for partners among the
// colliders in the grid cells its bounds cover (and among the few too large, far
// or odd for the grid). Every candidate gets the same bounds and shape tests as
// ever, so the pairs are exactly those of testing every pair.
//
// Colliders are known by registration number, so a collider that left and came
// back is a new party, and a number that is gone can never reach a freed collider.
template <class C>
class TriggerWorld {
    using Shape = decltype(std::declval<const C&>().WorldShape());
    using Bounds = decltype(BoundsOf(std::declval<const Shape&>()));

    struct Proxy {
        uint64_t id = 0;  // registration number; 0 marks a free place
        C* collider = nullptr;
        const GameObject* go = nullptr;
        Shape shape;
        Bounds bounds{};
        uint64_t seenVersion = 0;  // of the transform, when the shape was computed
        bool live = false;         // active and enabled at the last step
        bool trigger = false;
        bool changed = false;      // in this step's list of changed colliders
        bool inGrid = false, wide = false;
        CellBox cells;
        uint32_t mark = 0;         // the last search that met it
    };

public:
    uint32_t Add(uint64_t id, C& c) {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<uint32_t>(proxies_.size());
            proxies_.emplace_back();
        }
        Proxy& p = proxies_[slot];
        p.id = id;
        p.collider = &c;
        p.go = &c.gameObject();
        p.live = false;  // joins the pairs at the next step
        return slot;
    }

    // Its pairs go with it: a pair whose places no longer hold its two registration
    // numbers is never delivered, and the next step drops it.
    void Remove(uint32_t slot) {
        Proxy& p = proxies_[slot];
        Unplace(slot);
        p.id = 0;
        p.collider = nullptr;
        p.go = nullptr;
        p.live = false;
        free_.push_back(slot);
    }

    bool Overlapping(uint64_t a, uint64_t b) const {
        const Pair key{std::min(a, b), std::max(a, b), 0, 0};
        const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key);
        return it != pairs_.end() && *it == key && Registered(*it);
    }
    size_t size() const { return proxies_.size() - free_.size(); }

    template <class F>
    void ForEach(F&& f) const {
        for (const Proxy& p : proxies_)
            if (p.id) f(*p.collider);
    }

    // This step's pairs against the last step's: the notifications to send, kept
    // for Deliver in delivery order. The new pairs are kept at once, so that a
    // collider leaving while they are delivered takes its pairs with it.
    void Compute() {
        Refresh();
        if (NeedsRegrid()) Regrid();
        for (uint32_t slot : changed_) {
            Unplace(slot);
            if (proxies_[slot].live) Place(slot);
        }

        // Pairs between unchanged colliders stand; the changed ones look again.
        next_.clear();
        for (const Pair& k : pairs_)
            if (Registered(k) && !proxies_[k.firstProxy].changed && !proxies_[k.secondProxy].changed) next_.push_back(k);
        found_.clear();
        for (uint32_t slot : changed_)
            if (proxies_[slot].live) Search(slot);
        std::sort(found_.begin(), found_.end());
        merged_.clear();  // merged into a kept buffer: an in-place merge would take a fresh one
        std::merge(next_.begin(), next_.end(), found_.begin(), found_.end(), std::back_inserter(merged_));
        next_.swap(merged_);
        for (uint32_t slot : changed_) proxies_[slot].changed = false;

        // A pair with a party gone quiet is dropped without an exit.
        exits_.clear(), enters_.clear(), stays_.clear();
        auto old = pairs_.begin(), now = next_.begin();
        while (old != pairs_.end() || now != next_.end()) {
            if (now == next_.end() || (old != pairs_.end() && *old < *now)) {
                if (Registered(*old) && proxies_[old->firstProxy].live && proxies_[old->secondProxy].live)
                    exits_.push_back(*old);
                ++old;
            } else if (old == pairs_.end() || *now < *old) {
                enters_.push_back(*now++);
            } else {
                stays_.push_back(*now++);
                ++old;
            }
        }
        pairs_.swap(next_);
    }

    void Deliver() {
        // Callbacks may register colliders (the table grows) and remove them (their
        // places are checked by registration number), never run a step.
        for (const auto* list : {&exits_, &enters_, &stays_}) {
            const Phase phase = list == &exits_ ? Phase::Exit : list == &enters_ ? Phase::Enter : Phase::Stay;
            for (const Pair& k : *list) {
                DeliverSide(phase, k.firstProxy, k.first, k.secondProxy, k.second);
                DeliverSide(phase, k.secondProxy, k.second, k.firstProxy, k.first);
            }
        }
    }

    // The live solid colliders whose bounds meet `area` as of the last step, other
    // than those on `ignore`: each one's world shape and collider to `f`.
    template <class F>
    void ForEachSolid(const Bounds& area, const GameObject* ignore, F&& f) {
        const uint32_t mark = NextMark();
        auto consider = [&](uint32_t slot) {
            Proxy& q = proxies_[slot];
            if (q.mark == mark) return;
            q.mark = mark;
            if (!q.id || !q.live || q.trigger || q.go == ignore || !Overlaps(area, q.bounds)) return;
            f(q.shape, *q.collider);
        };
        CellBox cells;
        if (cell_ > 0 && CellsOf(ExtentOf(area), cell_, cells) && cells.count() <= 8 * kMostCellsPerCollider) {
            ForEachCell(cells, [&](uint64_t cell) { grid_.ForEachIn(cell, consider); });
            for (uint32_t slot : wide_) consider(slot);
        } else {
            for (uint32_t slot = 0; slot < proxies_.size(); ++slot) consider(slot);
        }
    }

private:
    // A new mark for a search, so that each collider is met once.
    uint32_t NextMark() {
        if (++searches_ == 0) {  // the marks wrapped round: none may look met
            for (Proxy& q : proxies_) q.mark = 0;
            searches_ = 1;
        }
        return searches_;
    }

    bool Registered(const Pair& k) const {
        return proxies_[k.firstProxy].id == k.first && proxies_[k.secondProxy].id == k.second;
    }

    // Each collider's state for this step; the changed ones are listed.
    void Refresh() {
        changed_.clear();
        for (uint32_t slot = 0; slot < proxies_.size(); ++slot) {
            Proxy& p = proxies_[slot];
            if (!p.id) continue;
            C& c = *p.collider;
            const bool live = c.isActiveAndEnabled();
            bool changed = live != p.live;
            if (live) {
                const uint64_t version = c.transform().worldVersion();
                const bool fields = c.ShapeFieldsChanged();
                if (changed || fields || version != p.seenVersion) {
                    p.shape = c.WorldShape();
                    p.bounds = BoundsOf(p.shape);
                    p.seenVersion = version;
                    changed = true;
                }
                if (c.isTrigger != p.trigger) {
                    p.trigger = c.isTrigger;
                    changed = true;
                }
            }
            p.live = live;
            if (changed) {
                p.changed = true;
                changed_.push_back(slot);
            }
        }
    }

    // The partners of a changed collider: every live collider sharing a grid cell
    // with it, and those outside the grid; a wide one meets every collider.
    void Search(uint32_t slot) {
        Proxy& p = proxies_[slot];
        if (OverlapsNothing(p.bounds)) return;
        const uint32_t mark = NextMark();
        p.mark = mark;
        auto consider = [&](uint32_t other) {
            Proxy& q = proxies_[other];
            if (q.mark == mark) return;
            q.mark = mark;
            // A pair of two changed colliders is tested once, from the earlier place.
            if (!q.live || (q.changed && other < slot)) return;
            if (p.go == q.go || !(p.trigger || q.trigger)) return;
            if (!Overlaps(p.bounds, q.bounds) || !Overlaps(p.shape, q.shape)) return;
            found_.push_back(p.id < q.id ? Pair{p.id, q.id, slot, other} : Pair{q.id, p.id, other, slot});
        };
        if (p.wide) {
            for (uint32_t other = 0; other < proxies_.size(); ++other)
                if (proxies_[other].id) consider(other);
            return;
        }
        const CellBox& b = p.cells;
        for (int32_t x = b.lo[0]; x <= b.hi[0]; ++x)
            for (int32_t y = b.lo[1]; y <= b.hi[1]; ++y)
                for (int32_t z = b.lo[2]; z <= b.hi[2]; ++z) grid_.ForEachIn(CellKey(x, y, z), consider);
        for (uint32_t other : wide_) consider(other);
    }

    // Into the grid's cells, or the wide list when the grid cannot hold it.
    void Place(uint32_t slot) {
        Proxy& p = proxies_[slot];
        if (OverlapsNothing(p.bounds)) return;
        if (CellsOf(ExtentOf(p.bounds), cell_, p.cells) && p.cells.count() <= kMostCellsPerCollider) {
            p.inGrid = true;
            ForEachCell(p.cells, [&](uint64_t cell) { grid_.Insert(cell, slot); });
            ++inGrid_;
        } else {
            p.wide = true;
            wide_.push_back(slot);
        }
    }

    void Unplace(uint32_t slot) {
        Proxy& p = proxies_[slot];
        if (p.inGrid) {
            ForEachCell(p.cells, [&](uint64_t cell) { grid_.Erase(cell, slot); });
            p.inGrid = false;
            --inGrid_;
        }
        if (p.wide) {
            std::erase(wide_, slot);
            p.wide = false;
        }
    }

    template <class F>
    static void ForEachCell(const CellBox& b, F&& f) {
        for (int32_t x = b.lo[0]; x <= b.hi[0]; ++x)
            for (int32_t y = b.lo[1]; y <= b.hi[1]; ++y)
                for (int32_t z = b.lo[2]; z <= b.hi[2]; ++z) f(CellKey(x, y, z));
    }

    // The cell size follows the colliders: twice the median collider's longest side,
    // chosen again when their number has doubled or many no longer fit the grid.
    bool NeedsRegrid() const {
        const size_t placed = inGrid_ + wide_.size() + changed_.size();
        if (placed == 0) return false;
        return cell_ == 0 || placed >= 2 * griddedAt_ || (wide_.size() > 16 && wide_.size() * 8 > placed);
    }

    void Regrid() {
        sides_.clear();
        for (const Proxy& p : proxies_) {
            if (!p.id || !p.live || OverlapsNothing(p.bounds)) continue;
            const Extent e = ExtentOf(p.bounds);
            double side = 0;
            for (int a = 0; a < e.axes; ++a) side = std::max(side, e.max[a] - e.min[a]);
            if (std::isfinite(side)) sides_.push_back(side);
        }
        double cell = 1;
        if (!sides_.empty()) {
            auto mid = sides_.begin() + static_cast<std::ptrdiff_t>(sides_.size() / 2);
            std::nth_element(sides_.begin(), mid, sides_.end());
            cell = std::max(2 * *mid, 1e-3);
        }
        griddedAt_ = 0;
        for (Proxy& p : proxies_) {
            p.inGrid = p.wide = false;
            griddedAt_ += p.id && p.live;
        }
        wide_.clear();
        inGrid_ = 0;
        grid_.Reset(griddedAt_);
        griddedAt_ = std::max<size_t>(griddedAt_, 1);
        cell_ = cell;
        for (uint32_t slot = 0; slot < proxies_.size(); ++slot) {
            const Proxy& p = proxies_[slot];
            if (p.id && p.live && !p.changed) Place(slot);  // the changed ones are placed after this
        }
    }

    // Every component of `self`'s object hears of `other`. Callbacks may change
    // anything, so each call first checks that both colliders are still registered
    // and the object still active; components added meanwhile hear from the next step.
    // While `self` is registered its collider is alive and holds its object, and each
    // component is held through its own call.
    void DeliverSide(Phase phase, uint32_t self, uint64_t selfId, uint32_t other, uint64_t otherId) {
        auto bothRegistered = [&] { return proxies_[self].id == selfId && proxies_[other].id == otherId; };
        if (!bothRegistered()) return;
        const GameObject& go = proxies_[self].collider->gameObject();
        const size_t count = go.components().size();
        for (size_t i = 0; i < count; ++i) {
            if (!bothRegistered() || go.IsDestroyed() || !go.activeInHierarchy() || i >= go.components().size()) return;
            const std::shared_ptr<Component> comp = go.components()[i];
            if (comp->IsDestroyed()) continue;
            Send(*comp, phase, *proxies_[other].collider);
        }
    }

    std::vector<Proxy> proxies_;
    std::vector<uint32_t> free_;       // places of removed colliders, for reuse
    std::vector<Pair> pairs_;          // as of the last step, sorted
    std::vector<uint32_t> changed_;    // this step's changed colliders, by place
    std::vector<Pair> next_, found_, merged_;  // this step's pairs, those newly tested, both
    std::vector<Pair> exits_, enters_, stays_;
    CellGrid grid_;
    std::vector<uint32_t> wide_;       // live colliders the grid does not hold
    std::vector<double> sides_;
    double cell_ = 0;
    size_t inGrid_ = 0, griddedAt_ = 0;
    uint32_t searches_ = 0;
};

}  // namespace

struct Physics::Impl {
    uint64_t nextRegistration = 0;
    TriggerWorld<Collider> world3;
    TriggerWorld<Collider2D> world2;
};

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
    // Colliders that outlive the world (held by a Ref) must not call back into it.
    impl_->world3.ForEach([](Collider& c) { c.physics_ = nullptr, c.registration_ = 0; });
    impl_->world2.ForEach([](Collider2D& c) { c.physics_ = nullptr, c.registration_ = 0; });
}

void Physics::Step() {
    impl_->world3.Compute();
    impl_->world2.Compute();
    impl_->world3.Deliver();
    impl_->world2.Deliver();
}

bool Physics::Tap(GameObject& go) {
    if (go.IsDestroyed() || !go.activeInHierarchy()) return false;
    const auto hold = std::static_pointer_cast<GameObject>(go.shared_from_this());
    const auto components = go.components();
    const bool hasCollider = std::any_of(components.begin(), components.end(), [](const auto& c) {
        return (dynamic_cast<const Collider*>(c.get()) || dynamic_cast<const Collider2D*>(c.get())) &&
               c->isActiveAndEnabled();
    });
    if (!hasCollider) return false;
    for (const auto& c : components) {
        if (go.IsDestroyed() || !go.activeInHierarchy()) break;
        if (c->isActiveAndEnabled()) c->OnTap();
    }
    return true;
}

void Physics::Add(Collider& c) {
    if (c.physics_ == this) return;
    if (c.physics_) c.physics_->Remove(c);
    c.physics_ = this;
    c.registration_ = ++impl_->nextRegistration;
    c.proxy_ = impl_->world3.Add(c.registration_, c);
}

void Physics::Remove(Collider& c) {
    if (c.physics_ != this) return;
    impl_->world3.Remove(c.proxy_);
    c.physics_ = nullptr;
    c.registration_ = 0;
}

void Physics::Add(Collider2D& c) {
    if (c.physics_ == this) return;
    if (c.physics_) c.physics_->Remove(c);
    c.physics_ = this;
    c.registration_ = ++impl_->nextRegistration;
    c.proxy_ = impl_->world2.Add(c.registration_, c);
}

void Physics::Remove(Collider2D& c) {
    if (c.physics_ != this) return;
    impl_->world2.Remove(c.proxy_);
    c.physics_ = nullptr;
    c.registration_ = 0;
}

void Physics::SolidShapes(const Bounds3& area, const GameObject* ignore, std::vector<Shape3D>& out) {
    impl_->world3.ForEachSolid(area, ignore, [&out](const Shape3D& s, const Collider&) { out.push_back(s); });
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, const GameObject* ignore) {
    const float length = Length(direction);
    if (!(length > 0) || !std::isfinite(length) || !(maxDistance >= 0) || !std::isfinite(maxDistance)) return false;
    const Vec3 dir = direction * (1 / length);
    // Taken in short pieces, each looked up by its own bounds, so that a long ray
    // meets only the colliders along it. A collider entered within the pieces
    // looked at so far is the first: any nearer one reaches into them.
    constexpr float kPiece = 8;
    bool met = false;
    for (int piece = 0;; ++piece) {
        const float from = kPiece * static_cast<float>(piece), to = std::min(maxDistance, from + kPiece);
        const Vec3 a = origin + dir * from, b = origin + dir * to;
        const Bounds3 area{{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                           {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
        impl_->world3.ForEachSolid(area, ignore, [&](const Shape3D& s, Collider& c) {
            float d = 0;
            if (!RayEnters(s, origin, dir, maxDistance, d) || (met && d >= hit.distance)) return;
            met = true;
            hit.distance = d;
            hit.collider = &c;
        });
        if ((met && hit.distance <= to) || to >= maxDistance) break;
    }
    if (met) hit.point = origin + dir * hit.distance;
    return met;
}

size_t Physics::colliderCount() const { return impl_->world3.size() + impl_->world2.size(); }

bool Physics::Overlapping(const Collider& a, const Collider& b) const {
    return a.physics_ == this && b.physics_ == this && impl_->world3.Overlapping(a.registration_, b.registration_);
}

bool Physics::Overlapping(const Collider2D& a, const Collider2D& b) const {
    return a.physics_ == this && b.physics_ == this && impl_->world2.Overlapping(a.registration_, b.registration_);
}

}  // namespace engine
