#!/usr/bin/python3
"""The keyring's prompter, as gnome-keyring asks it to put up a prompt (the gcr system prompter
on the session bus), standing for a user who never answers: every prompt is taken and none is
ever answered, so that whoever waits for the answer waits for good. Prints "ready" once it owns
its name, and each request it takes."""

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PROMPTER = "org.gnome.keyring.internal.Prompter"


class HoldingPrompter(dbus.service.Object):
    @dbus.service.method(PROMPTER, in_signature="o", out_signature="")
    def BeginPrompting(self, callback):
        print("BeginPrompting", flush=True)

    @dbus.service.method(PROMPTER, in_signature="osa{sv}s", out_signature="")
    def PerformPrompt(self, callback, kind, properties, exchange):
        print("PerformPrompt", kind, flush=True)

    @dbus.service.method(PROMPTER, in_signature="o", out_signature="")
    def StopPrompting(self, callback):
        print("StopPrompting", flush=True)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.gnome.keyring.SystemPrompter", bus)
    HoldingPrompter(bus, "/org/gnome/keyring/Prompter")
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
