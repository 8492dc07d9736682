/*
 * Picks the content folder from the environment, falling back to a path fixed at compile time.
 */
#include "platform/scene/ContentDir.h"

#include <cstdlib>

namespace trovanix {

std::filesystem::path DefaultContentDir() {
    if (const char* content = std::getenv("TROVANIX_CONTENT_DIR"); content && *content) return content;
    return TROVANIX_DATA_DIR;
}

}  // namespace trovanix
