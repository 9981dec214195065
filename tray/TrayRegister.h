// Publishes the tray icon component to the form reader.
#pragma once

// Registers TTrayIcon with its published properties in declaration order. Idempotent.
void register_tray();
