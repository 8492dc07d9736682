/*
 * Finds the session by object name first, then by type; callers must handle a null result.
 */
#include "level/LevelSession.h"

#include "platform/scene/Engine.h"

namespace trovanix {

LevelSession* FindLevelSession(Engine& engine) {
    if (GameObject* root = engine.Find("UI Root"))
        if (auto* session = root->GetComponent<LevelSession>()) return session;
    return engine.FindObjectOfType<LevelSession>();
}

}  // namespace trovanix
