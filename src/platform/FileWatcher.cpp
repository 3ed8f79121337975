// Compiled into every backend library (and the fake), so that each carries the watcher's meta-object.
#include "platform/FileWatcher.h"
