#pragma once
// The folder of the tests' fixtures and reference pictures. Test sources name it through the macro
// QUARVEL_FIXTURES (std::string(QUARVEL_FIXTURES) + "/..."), which every test program gets with this declaration;
// the path itself is compiled into one small library (FixturesDir.cpp), so the test sources' own compile lines
// hold no absolute path and a fresh clone in another folder finds their objects in the compiler cache.

namespace testsupport {
extern const char* const fixturesDir;
} // namespace testsupport
