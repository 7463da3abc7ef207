#pragma once
// Values of this build, generated when the build is configured: the version from the
// repository's newest "v<version>" tag (or the build's default version), the commit, and the
// date and time of the build.

namespace BuildValues {

// Version text in the form SoftwareVersion::fromString reads, e.g. "1.4.0" or "1.4.0 RC2".
const char* versionText();
// Abbreviated commit hash; "unknown" outside a repository.
const char* commit();
// English "MMM d yyyy", e.g. "Sep 3 2026".
const char* buildDate();
// "hh:mm:ss".
const char* buildTime();
// The source tree the build was made from: the development layout of the shipped resources.
const char* sourceRoot();

} // namespace BuildValues
