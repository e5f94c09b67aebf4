// The table of templates.
#include "content/Templates.h"

#include "content/guns/Guns.h"
#include "content/level/Course.h"
#include "content/projectiles/Breakables.h"
#include "content/rivals/Rivals.h"
#include "content/ui/Ui.h"

namespace trubelix::content {

// Collects the prefabs of the content modules into one table and lets callers list or search it.
// The first GameTemplates call fills the static table, and later calls return the same constant
// object. All joins the single prefabs and the groups into a new vector, and Find walks that
// vector.
const Templates& GameTemplates() {
  static const Templates t = [] {
    Templates x;
    x.guns = GunPrefabs();
    x.bullet = &BulletPrefab();
    x.arrow = &ArrowPrefab();
    x.rivals = RivalPrefabs();
    x.barrel = &BarrelPrefab();
    x.glassPane = &GlassPanePrefab();
    x.multiplierRow = &MultiplierRowPrefab();
    x.startBase = &StartBasePrefab();
    x.segments = SegmentPrefabs();
    x.building = &BuildingPrefab();
    x.clouds = CloudPrefabs();
    x.killScore = &KillScorePrefab();
    return x;
  }();
  return t;
}

std::vector<const platform::Prefab*> Templates::All() const {
  std::vector<const platform::Prefab*> all(guns.begin(), guns.end());
  for (auto* p : {bullet, arrow, barrel, glassPane, multiplierRow, startBase, building, killScore}) all.push_back(p);
  all.insert(all.end(), rivals.begin(), rivals.end());
  all.insert(all.end(), segments.begin(), segments.end());
  all.insert(all.end(), clouds.begin(), clouds.end());
  return all;
}

// Returns the first match, or nullptr if no name fits. Each call builds the whole list again, so
// keep the result in code that runs often.
const platform::Prefab* Templates::Find(const std::string& name) const {
  for (auto* p : All())
    if (p && p->name == name) return p;
  return nullptr;
}

}  // namespace trubelix::content
