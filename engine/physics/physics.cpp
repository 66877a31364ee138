#include "engine/physics/physics.h"

#include <algorithm>
#include <map>
#include <set>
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

// Two registration numbers, the earlier first.
using PairKey = std::pair<uint64_t, uint64_t>;

PairKey MakeKey(uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

// The colliders of one dimension and their overlapping pairs. Colliders are known
// by registration number, so a collider that left and came back is a new party,
// and a number that is gone can never reach a freed collider.
template <class C>
class TriggerWorld {
public:
    struct Event {
        Phase phase;
        PairKey pair;
    };

    void Add(uint64_t id, C& c) { colliders_.emplace(id, &c); }

    void Remove(uint64_t id) {
        colliders_.erase(id);
        std::erase_if(overlapping_, [id](const PairKey& k) { return k.first == id || k.second == id; });
    }

    bool Overlapping(uint64_t a, uint64_t b) const { return overlapping_.count(MakeKey(a, b)) > 0; }
    size_t size() const { return colliders_.size(); }

    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [id, c] : colliders_) f(*c);
    }

    // This step's pairs against the last step's: the notifications to send, in
    // delivery order. The new pairs are kept at once, so that a collider leaving
    // while they are delivered takes its pairs with it.
    std::vector<Event> Compute() {
        using Shape = decltype(std::declval<const C&>().WorldShape());
        struct Live {
            uint64_t id;
            const GameObject* go;
            bool trigger;
            Shape shape;
            decltype(BoundsOf(std::declval<const Shape&>())) bounds;
        };
        std::vector<Live> live;  // ascending ids: the map's order
        live.reserve(colliders_.size());
        for (const auto& [id, c] : colliders_) {
            if (!c->isActiveAndEnabled()) continue;
            Shape shape = c->WorldShape();
            auto bounds = BoundsOf(shape);
            live.push_back({id, &c->gameObject(), c->isTrigger, std::move(shape), bounds});
        }

        std::set<PairKey> now;
        for (size_t i = 0; i < live.size(); ++i) {
            const Live& a = live[i];
            for (size_t j = i + 1; j < live.size(); ++j) {
                const Live& b = live[j];
                if (a.go == b.go || !(a.trigger || b.trigger)) continue;
                if (!Overlaps(a.bounds, b.bounds) || !Overlaps(a.shape, b.shape)) continue;
                now.insert({a.id, b.id});
            }
        }

        auto isLive = [&](uint64_t id) {
            auto it = std::lower_bound(live.begin(), live.end(), id, [](const Live& l, uint64_t v) { return l.id < v; });
            return it != live.end() && it->id == id;
        };
        std::vector<Event> events;
        for (const auto& k : overlapping_)  // a pair with a party gone quiet is dropped without an exit
            if (!now.count(k) && isLive(k.first) && isLive(k.second)) events.push_back({Phase::Exit, k});
        for (const auto& k : now)
            if (!overlapping_.count(k)) events.push_back({Phase::Enter, k});
        for (const auto& k : now)
            if (overlapping_.count(k)) events.push_back({Phase::Stay, k});
        overlapping_ = std::move(now);
        return events;
    }

    void Deliver(const std::vector<Event>& events) {
        for (const auto& e : events) {
            DeliverSide(e.phase, e.pair.first, e.pair.second);
            DeliverSide(e.phase, e.pair.second, e.pair.first);
        }
    }

private:
    // Every component of `self`'s object hears of `other`. Callbacks may change
    // anything, so each call first checks that both colliders are still registered
    // and the object still active; the component list is a copy.
    void DeliverSide(Phase phase, uint64_t self, uint64_t other) {
        auto bothRegistered = [&] { return colliders_.count(self) && colliders_.count(other); };
        if (!bothRegistered()) return;
        const auto go = std::static_pointer_cast<GameObject>(colliders_.at(self)->gameObject().shared_from_this());
        const auto components = go->components();
        for (const auto& comp : components) {
            if (!bothRegistered() || go->IsDestroyed() || !go->activeInHierarchy()) return;
            if (comp->IsDestroyed()) continue;
            Send(*comp, phase, *colliders_.at(other));
        }
    }

    std::map<uint64_t, C*> colliders_;  // by registration number: registration order
    std::set<PairKey> overlapping_;     // as of the last step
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
    const auto events3 = impl_->world3.Compute();
    const auto events2 = impl_->world2.Compute();
    impl_->world3.Deliver(events3);
    impl_->world2.Deliver(events2);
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
    impl_->world3.Add(c.registration_, c);
}

void Physics::Remove(Collider& c) {
    if (c.physics_ != this) return;
    impl_->world3.Remove(c.registration_);
    c.physics_ = nullptr;
    c.registration_ = 0;
}

void Physics::Add(Collider2D& c) {
    if (c.physics_ == this) return;
    if (c.physics_) c.physics_->Remove(c);
    c.physics_ = this;
    c.registration_ = ++impl_->nextRegistration;
    impl_->world2.Add(c.registration_, c);
}

void Physics::Remove(Collider2D& c) {
    if (c.physics_ != this) return;
    impl_->world2.Remove(c.registration_);
    c.physics_ = nullptr;
    c.registration_ = 0;
}

size_t Physics::colliderCount() const { return impl_->world3.size() + impl_->world2.size(); }

bool Physics::Overlapping(const Collider& a, const Collider& b) const {
    return a.physics_ == this && b.physics_ == this && impl_->world3.Overlapping(a.registration_, b.registration_);
}

bool Physics::Overlapping(const Collider2D& a, const Collider2D& b) const {
    return a.physics_ == this && b.physics_ == this && impl_->world2.Overlapping(a.registration_, b.registration_);
}

}  // namespace engine
