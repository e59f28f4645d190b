#pragma once

// Resource identifiers shared by the resource script and the code that reads
// the resources back. Plain defines, since the resource compiler reads this too.
#define KEVROLA_ICON_ID 1
