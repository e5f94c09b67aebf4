// The course: the start base, the twenty course segments, the background building, six cloud kinds
// and the end of the course that leads to the multiplier blocks.
#pragma once

#include <vector>

#include "platform/core/Prefab.h"
#include "platform/core/World.h"

namespace trubelix::content {

/// Length of every course segment along +z.
inline constexpr float kSegmentLength = 17.0f;
/// Where the course end begins (two segments from z = 4).
inline constexpr float kCourseEndZ = 38.0f;
/// Length of the run-up from the course end to the first multiplier block.
inline constexpr float kCourseEndRunUp = 5.0f;

const platform::Prefab& StartBasePrefab();
/// The twenty course segments, index = draw number.
std::vector<const platform::Prefab*> SegmentPrefabs();
const platform::Prefab& BuildingPrefab();
/// The six cloud kinds.
std::vector<const platform::Prefab*> CloudPrefabs();

/// Builds the end of the course (a run-up from z = 38 and the row of multiplier blocks) into the
/// scene; returns its root.
platform::GameObject& BuildCourseEnd(platform::World& world);

/// Spawns one segment on its own at z (tests and previews).
platform::GameObject& SpawnSegment(platform::World& world, int index, float z);

/// Description of a segment's content, for tests that check what each segment offers.
struct SegmentInfo {
  const char* name;
  int markers;
};
std::vector<SegmentInfo> SegmentInfos();

}  // namespace trubelix::content
