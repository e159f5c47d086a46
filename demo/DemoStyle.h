#pragma once
// The built-in demo style: a small style of our own, generated in code, so that the program,
// its tests and its documentation have a file to work with that anyone may share.
#include "demo/StyleBuilder.h"

namespace vorelin::demo {

// The bytes of the demo style file: 480 ticks per quarter, 4/4 at 120 beats per minute, the
// sections "Intro A", "Main A", "Main B", "Fill In AA", "Fill In BB", "Fill In BA" and
// "Ending A" behind two zero-length opening sections, drums, bass and two chord parts on
// channels 9 to 12, and one CASM group that maps them to destination channels 9 to 12.
Bytes DemoStyle();

} // namespace vorelin::demo
