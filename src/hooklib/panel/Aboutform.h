// The launcher's about window.
#pragma once
