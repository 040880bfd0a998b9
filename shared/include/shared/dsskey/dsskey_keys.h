#pragma once
// The programmable-key library's key presses, as other libraries call them.
// The programmable-key library defines them (and includes this header);
// callers do not link it, the host process resolves the names.

// Presses the line key (memory key) of that index, from 0, as the user
// would; false for a negative index or when the module or key is missing.
bool dsskey_OnLinekeyClick(int index);
bool dsskey_OnMemkeyClick(int index);
