"""Writes and reads Evolution Data Server items as another program would.

  eds_items.py add events|tasks ICS   adds the component (an iCalendar text)
  eds_items.py status UID             prints the status of the to-do UID of the
                                      system task list (e.g. "COMPLETED")
Runs on the session bus of its environment; exits with 1 on failure.
"""
import sys

import gi

gi.require_version('EDataServer', '1.2')
gi.require_version('ECal', '2.0')
gi.require_version('ICalGLib', '3.0')
from gi.repository import ECal, EDataServer, ICalGLib  # noqa: E402


def client(kind):
    registry = EDataServer.SourceRegistry.new_sync(None)
    if kind == 'events':
        source, source_type = registry.ref_source('system-calendar'), ECal.ClientSourceType.EVENTS
    else:
        source, source_type = registry.ref_source('system-task-list'), ECal.ClientSourceType.TASKS
    return ECal.Client.connect_sync(source, source_type, 30, None)


def main():
    if sys.argv[1] == 'add':
        component = ICalGLib.Component.new_from_string(sys.argv[3])
        ok, _ = client(sys.argv[2]).create_object_sync(component, ECal.OperationFlags.NONE, None)
        return 0 if ok else 1
    if sys.argv[1] == 'status':
        ok, component = client('tasks').get_object_sync(sys.argv[2], None, None)
        if not ok:
            return 1
        status = component.get_status()
        print(ICalGLib.Property.status_to_string(status))
        return 0
    return 2


if __name__ == '__main__':
    sys.exit(main())
