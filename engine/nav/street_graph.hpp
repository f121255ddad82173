#pragma once
// The street network of a city: junction centres joined by straight two-way
// streets. Guidance (route lines, a driver's plan) asks it for the nearest point
// of the network and for the shortest drive between two points along the centre
// lines. Nodes are world positions in metres (the owning object's transform is
// not applied), so a scene's network matches the roads it describes wherever
// the object sits in the hierarchy.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/registry.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Engine;

struct StreetEdge {  // a two-way street between two nodes, centre line straight
    std::int32_t from = 0, to = 0;
    float half_width = 7.0f;  // metres from the centre line to the kerb
    void fields(Fields& f);
};

struct StreetPoint {                   // the nearest point of the street network to a query
    std::int32_t edge = -1;            // index into edges
    float t = 0.0f;                    // 0 at `from`, 1 at `to`
    Vec3 position{0.0f};               // on the centre line (y of the nodes)
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit, from -> to
    float distance = 0.0f;             // horizontal metres from the query to `position`
};

// A route in its parts: where it joins the network at each end and the
// junctions between, in driving order. A driver that keeps one while it stays
// on the same street replaces `from` as it moves instead of searching again.
struct StreetRoute {
    StreetPoint from, to;
    std::vector<Vec3> junctions;
    bool direct = false;  // along the one street from `from` to `to`, no junction
    // [from.position, junctions..., to.position], points closer than 0.1 mm
    // merged (a query point right on a junction adds that junction once).
    std::vector<Vec3> points() const;
};

class StreetGraph final : public Component {
public:
    std::vector<Vec3> nodes;  // junction centres, metres
    std::vector<StreetEdge> edges;

    // None when the graph has no usable edge. Edges check() reports are left out.
    std::optional<StreetPoint> nearest(Vec3 p) const;
    // Shortest drive along the centre lines from p's nearest point to q's nearest
    // point: [nearest(p).position, node, ..., nearest(q).position]. Empty when
    // either has no nearest point or they are not connected. Same edge: two points.
    std::vector<Vec3> route(Vec3 p, Vec3 q) const;
    // The same for a driver at p facing `heading` (horizontal part used): setting
    // off against it costs `turn_cost` metres more, as turning round does, so
    // the route goes on ahead unless going back is that much shorter (a driver
    // expects "on ahead, then round the block", not "turn round" at every step).
    std::vector<Vec3> route(Vec3 p, Vec3 q, Vec3 heading, float turn_cost) const;
    // That route in its parts, from the street points already found for p
    // (nearest(p)) and q (nearest(q)); none when they are not connected.
    std::optional<StreetRoute> plan(const StreetPoint& from, const StreetPoint& to, Vec3 heading,
                                    float turn_cost) const;
    // The first active one, or null.
    static const StreetGraph* find(const Engine& e);
    // The first authoring problem ("edges[3].to = 70: no such node (64 nodes)"), or "".
    std::string check() const;

    // Logs check()'s problem, naming the object.
    void on_create() override;
    void fields(Fields& f) override;

private:
    bool usable(const StreetEdge& e) const;
    // Metres added to setting off towards the start street's `from` and `to` ends.
    std::optional<StreetRoute> shortest(const StreetPoint& from, const StreetPoint& to,
                                        float to_from_end, float to_to_end) const;
};

// Registers StreetGraph as "StreetGraph".
void register_nav_components(ComponentRegistry& registry);

}  // namespace engine
