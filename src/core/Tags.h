/*
 * Gives each contact tag one compile-time constant whose text is exactly its identifier. Views
 * compare character by character, case included, so a misspelled constant fails to compile, where
 * a misspelled literal would just not match.
 */
#pragma once
// Contact tags: the level vocabulary for physics contacts.

#include <string_view>

namespace trovanix::tags {

inline constexpr std::string_view Widlak = "Widlak";  // forklift body
inline constexpr std::string_view Forks = "Forks";
inline constexpr std::string_view Paleta = "Paleta";  // pallet body
inline constexpr std::string_view PaletaDeliveryPoint = "PaletaDeliveryPoint";
inline constexpr std::string_view FinishCollider = "FinishCollider";
inline constexpr std::string_view WallColliders = "WallColliders";
inline constexpr std::string_view PhysicalObject = "PhysicalObject";
inline constexpr std::string_view Snow = "Snow";
inline constexpr std::string_view RodeoFinishTrigger = "RodeoFinishTrigger";
inline constexpr std::string_view RodeoTrash = "RodeoTrash";

}  // namespace trovanix::tags
