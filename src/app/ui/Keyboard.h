#pragma once

// The kind of text a field asks for; it picks the input method's hints.
enum class Keyboard { text, multiline, number, phone, email, url };
