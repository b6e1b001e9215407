#pragma once
// Property-test harness of the polygon decomposition library: polygon sets to
// feed it (polygon_sets.h), and brute-force oracles to judge what it returns
// (polygon_oracles.h). Header-only and free of GoogleTest, so the level
// geometry tests, the fuzz target and the benchmarks include it too.
//
// Sets:
// - randomPolygonSet: seeded sets of a few polygons with small integer
//   coordinates, so collinear edges, shared corners, touching edges, repeated
//   points and spikes come up often;
// - degenerateSets: a hand-made table of degenerate cases (collinear,
//   touching, repeated points, spikes, the void rectangle's repeated first
//   index, a corner on another polygon's edge...);
// - sharedPointLevelSets: small levels whose walls meet at shared points
//   (ending on the void's edge, through one corner, along a shared edge);
// - levelLikeSet: a level of about N edges built the way the barrier code
//   fills the level polygon set (the void rectangle, voids, closed and open
//   walls), for the benchmarks and the end-to-end tests.
//
// Oracles:
// - linksOf / loopLinksOf: the directed links of the graph and of the loops,
//   as sorted lists, so "the loops partition the links" is one comparison;
// - loopsCrossing: two loops that cross properly (away from their vertices,
//   beyond a tolerance);
// - expectedParents / treeParents: the nesting a brute-force point-in-polygon
//   test (an interior point of each loop against every larger loop) gives,
//   against the one the trees hold, for the loops it can place unambiguously;
// - checkAreaTrees: the areas with holes against the nesting trees;
// - isSimpleArea / checkTriangles: whether an area is what the triangulation
//   is made for, and its triangles against the area (total area, winding,
//   coverage of a grid of samples).

#include "tests/decomposition/polygon_oracles.h"
#include "tests/decomposition/polygon_sets.h"
