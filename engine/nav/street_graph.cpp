#include "engine/nav/street_graph.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

// Streets shorter than this are authoring slips (two nodes on top of each other).
constexpr float kShortestStreet = 0.01f;

float horizontal_length(Vec3 a, Vec3 b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void StreetEdge::fields(Fields& f) {
    f("from", from);
    f("to", to);
    f("half_width", half_width);
}

bool StreetGraph::usable(const StreetEdge& e) const {
    const auto n = static_cast<std::int32_t>(nodes.size());
    if (e.from < 0 || e.from >= n || e.to < 0 || e.to >= n || e.from == e.to) return false;
    const Vec3 a = nodes[static_cast<std::size_t>(e.from)];
    const Vec3 b = nodes[static_cast<std::size_t>(e.to)];
    return finite(a) && finite(b) && horizontal_length(a, b) >= kShortestStreet &&
           std::isfinite(e.half_width) && e.half_width > 0.0f;
}

std::string StreetGraph::check() const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!finite(nodes[i])) return "nodes[" + std::to_string(i) + "]: must be a position";
    }
    const auto n = static_cast<std::int32_t>(nodes.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const StreetEdge& e = edges[i];
        const std::string at = "edges[" + std::to_string(i) + "]";
        const std::string count = " (" + std::to_string(n) + " nodes)";
        if (e.from < 0 || e.from >= n)
            return at + ".from = " + std::to_string(e.from) + ": no such node" + count;
        if (e.to < 0 || e.to >= n)
            return at + ".to = " + std::to_string(e.to) + ": no such node" + count;
        if (e.from == e.to) return at + ": from and to are both node " + std::to_string(e.from);
        const Vec3 a = nodes[static_cast<std::size_t>(e.from)];
        const Vec3 b = nodes[static_cast<std::size_t>(e.to)];
        if (horizontal_length(a, b) < kShortestStreet)
            return at + ": nodes " + std::to_string(e.from) + " and " + std::to_string(e.to) +
                   " are at the same place";
        if (!std::isfinite(e.half_width) || e.half_width <= 0.0f)
            return at + ".half_width: must be a number of metres > 0";
    }
    return {};
}

void StreetGraph::on_create() {
    const std::string problem = check();
    if (problem.empty()) return;
    std::string line = "StreetGraph on '";
    line += game_object().path();
    line += "': ";
    line += problem;
    line += "; that street is left out of routes";
    log_line(line);
}

std::optional<StreetPoint> StreetGraph::nearest(Vec3 p) const {
    std::optional<StreetPoint> best;
    // A driver asks every frame: a street clearly farther than the best so far
    // is passed over on squared distances, before the exact checks (usable(),
    // hypot), which decide every street that could be the nearest. The margin
    // is far above the rounding of either form.
    float best_d2 = std::numeric_limits<float>::infinity();
    const auto n = static_cast<std::int32_t>(nodes.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const StreetEdge& e = edges[i];
        if (e.from < 0 || e.from >= n || e.to < 0 || e.to >= n) continue;
        const Vec3 a = nodes[static_cast<std::size_t>(e.from)];
        const Vec3 b = nodes[static_cast<std::size_t>(e.to)];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        if (len2 > 4.0f * kShortestStreet * kShortestStreet && std::isfinite(len2)) {
            float t = ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2;
            t = std::clamp(t, 0.0f, 1.0f);
            const float ox = a.x + dx * t - p.x, oz = a.z + dz * t - p.z;
            if (ox * ox + oz * oz > best_d2 * 1.001f + 1e-6f) continue;
        }
        if (!usable(e)) continue;
        float t = ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2;
        t = std::clamp(t, 0.0f, 1.0f);
        const Vec3 on = a + (b - a) * t;
        const float d = std::hypot(p.x - on.x, p.z - on.z);
        if (best && d >= best->distance) continue;
        best_d2 = d * d;
        StreetPoint s;
        s.edge = static_cast<std::int32_t>(i);
        s.t = t;
        s.position = on;
        s.direction = glm::normalize(b - a);
        s.distance = d;
        best = s;
    }
    return best;
}

std::vector<Vec3> StreetRoute::points() const {
    std::vector<Vec3> out;
    out.reserve(junctions.size() + 2);
    const auto add = [&out](Vec3 v) {
        if (out.empty() || glm::length(out.back() - v) > 1e-4f) out.push_back(v);
    };
    add(from.position);
    if (direct) {
        out.push_back(to.position);
        return out;
    }
    for (const Vec3& j : junctions)
        add(j);
    add(to.position);
    if (out.size() == 1) out.push_back(to.position);
    return out;
}

std::vector<Vec3> StreetGraph::route(Vec3 p, Vec3 q) const {
    const std::optional<StreetPoint> from = nearest(p);
    const std::optional<StreetPoint> to = nearest(q);
    if (!from || !to) return {};
    const std::optional<StreetRoute> r = shortest(*from, *to, 0.0f, 0.0f);
    return r ? r->points() : std::vector<Vec3>{};
}

std::vector<Vec3> StreetGraph::route(Vec3 p, Vec3 q, Vec3 heading, float turn_cost) const {
    const std::optional<StreetPoint> from = nearest(p);
    const std::optional<StreetPoint> to = nearest(q);
    if (!from || !to) return {};
    const std::optional<StreetRoute> r = plan(*from, *to, heading, turn_cost);
    return r ? r->points() : std::vector<Vec3>{};
}

std::optional<StreetRoute> StreetGraph::plan(const StreetPoint& from, const StreetPoint& to,
                                             Vec3 heading, float turn_cost) const {
    const Vec3 facing(heading.x, 0.0f, heading.z);
    if (glm::length(facing) < 1e-4f) return shortest(from, to, 0.0f, 0.0f);
    const float cost = std::max(turn_cost, 0.0f);
    // Facing along the street (from -> to): going back to its `from` end turns round.
    const bool towards_to = glm::dot(facing, from.direction) >= 0.0f;
    return shortest(from, to, towards_to ? cost : 0.0f, towards_to ? 0.0f : cost);
}

std::optional<StreetRoute> StreetGraph::shortest(const StreetPoint& from_point,
                                                 const StreetPoint& to_point, float to_from_end,
                                                 float to_to_end) const {
    const StreetPoint* from = &from_point;
    const StreetPoint* to = &to_point;
    StreetRoute direct_route{*from, *to, {}, true};
    const StreetEdge& start = edges[static_cast<std::size_t>(from->edge)];
    const StreetEdge& goal = edges[static_cast<std::size_t>(to->edge)];
    // On one street: straight there, unless that turns round; then the way
    // round the block (off at the end ahead, back on at the end behind) is
    // weighed against the turn.
    float direct = std::numeric_limits<float>::infinity();
    bool round_the_block = false;
    if (from->edge == to->edge) {
        const bool ahead_is_to = to->t >= from->t;
        const float extra = ahead_is_to ? to_to_end : to_from_end;
        if (extra <= 0.0f) return direct_route;
        direct = glm::length(to->position - from->position) + extra;
        round_the_block = true;
    }

    // Dijkstra over the nodes, seeded with both ends of the start's street and
    // without that street itself: once off it at one end, coming back along it
    // would be a turn round at that junction that no cost was paid for.
    // The neighbours of node k are next[first[k] .. first[k + 1]), in edge
    // order: one flat list, not a list per node, since a driver asks every
    // frame.
    const std::size_t n = nodes.size();
    const auto skipped = [&](std::size_t i) {
        return !usable(edges[i]) || static_cast<std::int32_t>(i) == from->edge;
    };
    std::vector<std::size_t> first(n + 1, 0);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (skipped(i)) continue;
        ++first[static_cast<std::size_t>(edges[i].from) + 1];
        ++first[static_cast<std::size_t>(edges[i].to) + 1];
    }
    for (std::size_t k = 0; k < n; ++k)
        first[k + 1] += first[k];
    std::vector<std::pair<std::size_t, float>> next(first[n]);
    std::vector<std::size_t> fill(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (skipped(i)) continue;
        const auto a = static_cast<std::size_t>(edges[i].from);
        const auto b = static_cast<std::size_t>(edges[i].to);
        const float len = glm::length(nodes[b] - nodes[a]);
        next[fill[a]++] = {b, len};
        next[fill[b]++] = {a, len};
    }
    constexpr float kFar = std::numeric_limits<float>::infinity();
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<float> cost(n, kFar);
    std::vector<std::size_t> came(n, kNone);
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const auto seed = [&](std::int32_t node, const StreetPoint& s, float extra) {
        const auto k = static_cast<std::size_t>(node);
        const float c = glm::length(nodes[k] - s.position) + extra;
        if (c < cost[k]) {
            cost[k] = c;
            open.emplace(c, k);
        }
    };
    // Round the block sets off at the end ahead only (the penalised one is behind).
    if (!round_the_block || to_from_end <= 0.0f) seed(start.from, *from, to_from_end);
    if (!round_the_block || to_to_end <= 0.0f) seed(start.to, *from, to_to_end);
    while (!open.empty()) {
        const auto [c, k] = open.top();
        open.pop();
        if (c > cost[k]) continue;
        for (std::size_t j = first[k]; j < first[k + 1]; ++j) {
            const auto [m, len] = next[j];
            if (c + len < cost[m]) {
                cost[m] = c + len;
                came[m] = k;
                open.emplace(cost[m], m);
            }
        }
    }

    std::size_t last = kNone;
    float total = kFar;
    for (const std::int32_t end : {goal.from, goal.to}) {
        // Round the block comes back on at the end behind (the penalised one).
        if (round_the_block && (end == start.from ? to_from_end : to_to_end) <= 0.0f) continue;
        const auto k = static_cast<std::size_t>(end);
        const float c = cost[k] + glm::length(nodes[k] - to->position);
        if (c < total) {
            total = c;
            last = k;
        }
    }
    if (direct <= total && std::isfinite(direct)) return direct_route;
    if (last == kNone) return std::nullopt;

    StreetRoute out{*from, *to, {}, false};
    for (std::size_t k = last; k != kNone; k = came[k])
        out.junctions.push_back(nodes[k]);
    std::reverse(out.junctions.begin(), out.junctions.end());
    return out;
}

const StreetGraph* StreetGraph::find(const Engine& e) {
    return e.find_object_of_type<StreetGraph>();
}

void StreetGraph::fields(Fields& f) {
    f("nodes", nodes);
    f("edges", edges);
}

void register_nav_components(ComponentRegistry& registry) {
    registry.add<StreetGraph>("StreetGraph");
}

}  // namespace engine
