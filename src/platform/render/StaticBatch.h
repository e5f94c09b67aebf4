// Static batching: merges the meshes of objects that never move into one mesh per material.
#pragma once

namespace platform {

class GameObject;

/// Merges every active, enabled MeshRenderer under `root` (root included) whose material slots are
/// all one material into one MeshRenderer per material, on new children of `root` named
/// "StaticBatch"; the merged renderers are disabled (their objects, colliders and behaviours stay).
/// Call once, after building, on parts of the scene that never move relative to `root` (the course,
/// background buildings): the draw calls drop from one per object to one per material.
/// Renderers with different shadow flags are kept in separate batches. Returns the number of
/// renderers merged.
int CombineStaticMeshes(GameObject& root);

}  // namespace platform
