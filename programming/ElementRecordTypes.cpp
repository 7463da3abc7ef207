// The record type of every element type code. Each record family adds its registrations here.

#include "programming/ElementRecord.h"

void registerBuiltInElementRecords()
{
}
