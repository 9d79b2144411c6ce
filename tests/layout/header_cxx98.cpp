// The public headers as a C++98 caller includes them: there the layout
// checks take their typedef form (static_assert came with C++11), and
// nothing newer may creep into the headers.
#include "ovra_fast_backup.h"
#include "ovralib.h"
