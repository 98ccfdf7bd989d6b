// The launcher's editor of the dialog detection templates.
#pragma once
