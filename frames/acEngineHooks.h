// The one start-up call that fills every replaceable slot of the skin engine
// (acHooks) and the platform services of the portable skin data.
#pragma once

// The program calls it once, first thing; test programs call it in their
// set-up. formSkinning false leaves forms without automatic providers (tests
// that give their forms a provider by hand, or none).
void InstallSkinEngineHooks(bool formSkinning = true);
