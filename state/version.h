// The program's version, from the project's one version in CMakeLists.txt,
// which the build hands every compiler of the core as PANELSET_VERSION_NUMBER.
#pragma once

#include <string_view>

#ifndef PANELSET_VERSION_NUMBER
#error "PANELSET_VERSION_NUMBER comes from the project's version in CMakeLists.txt"
#endif

#define PANELSET_TEXT_OF_TOKENS(tokens) #tokens
#define PANELSET_TEXT_OF(macro) PANELSET_TEXT_OF_TOKENS(macro)
// A string literal, "1.1.0", to join to others.
#define PANELSET_VERSION_TEXT PANELSET_TEXT_OF(PANELSET_VERSION_NUMBER)

namespace panelset {

constexpr std::string_view ProgramVersion = PANELSET_VERSION_TEXT;

}  // namespace panelset
