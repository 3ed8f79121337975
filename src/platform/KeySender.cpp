#include "platform/KeySender.h"
