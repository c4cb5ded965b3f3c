// Where a large array that a quiet run does not touch is kept.
//
// A run is short enough that each page it touches for the first time is a
// noticeable part of its cost.  On x86-64 ELF the large-data section lies
// after all other data, so an array placed there does not push the small
// variables that every run writes onto pages of their own.  Elsewhere
// (PANELSET.COM, Windows, other machines) the array stays where the
// compiler puts it.  The name is the array's own section, so that each can
// be found in a link map.
#pragma once

#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define PANELSET_LARGE_DATA(name) __attribute__((section(".lbss.panelset_" name)))
#else
#define PANELSET_LARGE_DATA(name)
#endif
