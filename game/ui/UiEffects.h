// Pooled effects shown inside UI holders. The holder graph never owns the effect: replacing
// it, removing the holder or destroying it (or the component around it) despawns the effect
// back to its pool. An effect the pool took back on its own (a delayed despawn) is left alone.
// The holder's HeldPayload() is the pool::SpawnHandle, for the renderer to find the instance.
#pragma once

#include "platform/pool/SpawnPool.h"
#include "platform/uikit/Graph.h"

void ShowInHolder(uikit::Graph& holder, const pool::SpawnHandle& effect);
