#pragma once

#include <QString>

// The temporary HOME this test process runs in (removed at exit unless
// MARLEVIO_KEEP_TEST_HOME is set).
QString TestHome();

// The build tree, for files a test leaves for a person to look at (build/gallery/...).
QString TestBinaryDir();
