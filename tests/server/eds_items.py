"""Writes and reads Evolution Data Server items as another program would.

  eds_items.py add KIND ICS ...       adds each component (an iCalendar text) to the
                                      system calendar (KIND events) or task list (tasks)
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

NO_WAIT = 0xFFFFFFFF  # (guint32) -1


def client(kind):
    registry = EDataServer.SourceRegistry.new_sync(None)
    if kind == 'events':
        source, source_type = registry.ref_source('system-calendar'), ECal.ClientSourceType.EVENTS
    else:
        source, source_type = registry.ref_source('system-task-list'), ECal.ClientSourceType.TASKS
    # Not waiting for the backend to call itself connected: local calendars work at once,
    # and in a session without a network monitor that wait runs out its full time.
    return ECal.Client.connect_sync(source, source_type, NO_WAIT, None)


def main():
    if sys.argv[1] == 'add':
        clients = {}
        for kind, text in zip(sys.argv[2::2], sys.argv[3::2]):
            if kind not in clients:
                clients[kind] = client(kind)
            component = ICalGLib.Component.new_from_string(text)
            ok, _ = clients[kind].create_object_sync(component, ECal.OperationFlags.NONE, None)
            if not ok:
                return 1
        print('added')
        return 0
    if sys.argv[1] == 'status':
        ok, component = client('tasks').get_object_sync(sys.argv[2], None, None)
        if not ok:
            return 1
        try:
            print(ICalGLib.Property.status_to_string(component.get_status()))
        except ValueError:  # a to-do without a status
            print('NONE')
        return 0
    return 2


if __name__ == '__main__':
    sys.exit(main())
