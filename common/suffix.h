// The file-name suffix rule both programs use for ".wav" and ".qrn".
#pragma once

// True when `name` is longer than `suffix` and ends in it, ASCII case ignored.
bool has_suffix(const char *name, const char *suffix);
