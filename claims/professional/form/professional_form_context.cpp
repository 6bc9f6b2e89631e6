#include "claims/professional/form/professional_form_context.h"
