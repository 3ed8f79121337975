#include "platform/GlobalHotKey.h"
