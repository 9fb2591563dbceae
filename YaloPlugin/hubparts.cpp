#include "hubparts.h"

// Parts register here as they are built; an empty entry means the hub runs
// without that object.
static HubParts makeParts()
{
    HubParts parts;
    return parts;
}

HubParts &hubParts()
{
    static HubParts parts = makeParts();
    return parts;
}
