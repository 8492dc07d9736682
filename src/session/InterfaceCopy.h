#pragma once
// Interface objects made at run time from a template object of the interface scene (banners,
// delivery ticks): the template's hierarchy with its widgets, tweens and banner parts, copied
// under a parent. Components of other types are not copied (the log says which).

namespace trovanix {

class GameObject;

// The copy keeps the template's names, local poses and own active flags below its root; the root
// itself is made active. Components wake once the copy is complete.
GameObject& CopyInterfaceObject(const GameObject& source, GameObject& parent);

}  // namespace trovanix
