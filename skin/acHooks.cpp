/*
 * Defines the single process-wide hook table, with every slot starting as nullptr.
 */
#include "skin/acHooks.h"

TacHooks acHooks;
