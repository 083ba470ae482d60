#pragma once

// The jobs of the Orvane mode, in the order the home offers them.
enum class OJob { sale, take, visit };
