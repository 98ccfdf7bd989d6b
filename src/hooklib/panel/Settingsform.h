// The launcher's settings window.
#pragma once
