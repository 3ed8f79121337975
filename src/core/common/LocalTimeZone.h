#pragma once

// The C library looks at /etc/localtime again (a stat call) on every local-time conversion while TZ is not set:
// loading 100,000 items made 100,000 of those calls, a third of the load. Naming the file in TZ has it read once;
// the zone is the same one. A TZ the user set is left as it is.
void ReadLocalTimeZoneOnce();
