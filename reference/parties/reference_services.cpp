#include "reference/parties/reference_services.h"

// MaintainReferenceFiles lives with the hub window (hub/window/) and
// FreePatientUpdateForm with the kept patient form (patients/); the shell
// links both.
