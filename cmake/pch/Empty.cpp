// The one source of the targets that own a precompiled header (cmake/FastBuild.cmake); the header is the point.
