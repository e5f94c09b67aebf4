// Reminders on the desktop outside the game: running the user's systemd tools with argument vectors,
// and showing a stored reminder through org.freedesktop.Notifications on the session bus. (The web
// build has WebReminders.cpp instead.)
#ifndef __EMSCRIPTEN__
#include <dbus/dbus.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/prefs/SqliteDb.h"
#include "platform/services/DesktopServices.h"

// RunCommand hands this block to the child, so a tool such as systemctl sees the same session
// variables as the game.
extern char** environ;

namespace platform {
namespace fs = std::filesystem;

// Every failure to start, wait or exit normally folds into -1, which cannot collide with a real
// exit status because WEXITSTATUS gives 0 to 255. The call blocks until the child ends, so a slow
// tool holds up the calling thread.
int RunCommand(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow the strings in argv, which must stay unchanged until the spawn returns.
  // The cast only satisfies the C signature; posix_spawnp does not write to the strings.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp reports failure through its return value, not errno, so anything but 0 means
  // there is no child to wait for.
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  // A signal handler can interrupt the wait while the child still runs; EINTR therefore retries,
  // otherwise the child would be left unreaped and its status lost.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 10000;

// For connections from dbus_connection_open_private only: libdbus wants a private connection
// closed before its last reference goes, while a shared one must not be closed by its users.
struct ConnectionCloser {
  void operator()(DBusConnection* c) const {
    dbus_connection_close(c);
    dbus_connection_unref(c);
  }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
struct MessageUnref {
  void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// The session bus as the desktop sets it up; never one started on demand (autolaunch).
std::string SessionBusAddress() {
  // A variable that is set but empty counts as unset here, and so does XDG_RUNTIME_DIR below.
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    struct stat st {};
    const std::string path = std::string(run) + "/bus";
    // The socket check keeps a leftover ordinary file or folder named "bus" from being taken for
    // the bus. With XDG_RUNTIME_DIR=/run/user/1000 the result is "unix:path=/run/user/1000/bus".
    if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + path;
  }
  return {};
}

// Returns a connection that is already registered, or null with *why set. `why` must not be null,
// since the failure paths write through it.
Connection OpenSessionBus(std::string* why) {
  const std::string address = SessionBusAddress();
  if (address.empty()) {
    *why = "no session bus (DBUS_SESSION_BUS_ADDRESS is unset and there is no $XDG_RUNTIME_DIR/bus)";
    return nullptr;
  }
  DBusError err;
  dbus_error_init(&err);
  Connection c(dbus_connection_open_private(address.c_str(), &err));
  if (c) {
    // With this flag off, losing the bus cannot make libdbus end the whole process.
    dbus_connection_set_exit_on_disconnect(c.get(), FALSE);
    // Registering gives the connection its unique name, which the bus requires before it passes on
    // other messages. On failure the connection is dropped, and err still holds the reason for the
    // block below.
    if (!dbus_bus_register(c.get(), &err)) c.reset();
  }
  if (!c) {
    *why = std::string("cannot reach the session bus: ") + (err.message ? err.message : "unknown error");
    dbus_error_free(&err);
  }
  return c;
}

// Sends `call` and waits for the reply; null with *why on an error reply or a timeout.
Message Call(DBusConnection* c, DBusMessage* call, std::string* why) {
  DBusError err;
  dbus_error_init(&err);
  Message reply(dbus_connection_send_with_reply_and_block(c, call, kCallTimeoutMs, &err));
  if (!reply) {
    *why = std::string(err.name ? err.name : "error") + ": " + (err.message ? err.message : "no reply");
    // Frees the strings inside err, so it has to come after *why has copied them.
    dbus_error_free(&err);
  }
  return reply;
}

// Handles two bus methods with different shapes: NameHasOwner takes the name and replies with a
// boolean, ListActivatableNames takes nothing and replies with an array of names to search. False
// with *why untouched means the answer was no; false with *why set means the question itself
// failed.
bool BusHasName(DBusConnection* c, const char* method, const char* name, std::string* why) {
  Message call(
      dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method));
  if (std::string_view(method) == "NameHasOwner")
    dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  Message reply = Call(c, call.get(), why);
  if (!reply) return false;
  DBusMessageIter it;
  if (!dbus_message_iter_init(reply.get(), &it)) return false;
  if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_BOOLEAN) {
    dbus_bool_t b = FALSE;
    dbus_message_iter_get_basic(&it, &b);
    return b;
  }
  if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) return false;
  DBusMessageIter names;
  dbus_message_iter_recurse(&it, &names);
  // At the end of the array the argument type becomes DBUS_TYPE_INVALID, which ends the loop; an
  // empty array never enters it.
  for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; dbus_message_iter_next(&names)) {
    const char* n = nullptr;
    dbus_message_iter_get_basic(&names, &n);
    if (n && std::string_view(n) == name) return true;
  }
  return false;
}

// Returns "" when the service is usable. It asks first whether the service is running, then
// whether the bus could start it, as a service that starts on demand has no owner until its first
// call. An error from either question matters only if neither finds the name.
std::string ServiceMissing(DBusConnection* c) {
  std::string why;
  if (BusHasName(c, "NameHasOwner", kNotifications, &why) ||
      BusHasName(c, "ListActivatableNames", kNotifications, &why))
    return {};
  return why.empty() ? std::string("no notification service (") + kNotifications + ") on the session bus"
                     : "cannot ask the session bus for a notification service: " + why;
}

// org.freedesktop.Notifications.Notify(app_name, replaces_id, app_icon, summary, body, actions,
// hints, expire_timeout).
bool Notify(DBusConnection* c, const std::string& title, const std::string& body, std::string* why) {
  Message call(
      dbus_message_new_method_call(kNotifications, "/org/freedesktop/Notifications", kNotifications, "Notify"));
  // The append calls take the address of a value, and for a string that is the address of a char
  // pointer. Hence each argument, constants included, needs a named local.
  const char* app = "Trubelix";
  const char* icon = "trubelix";
  const char* summary = title.c_str();
  const char* text = body.c_str();
  // Zero replaces no earlier notification, and the -1 below leaves the display time to the
  // notification service.
  const dbus_uint32_t replaces = 0;
  const dbus_int32_t timeout = -1;
  DBusMessageIter it, actions, hints, entry, value;
  dbus_message_iter_init_append(call.get(), &it);
  // The order of the appends forms the message signature, susssasa{sv}i in full, so moving or
  // skipping one makes the call mismatch the method. Once an append fails, `ok` short-circuits the
  // rest.
  bool ok = dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &icon) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &summary) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &text);
  // No actions are offered, but the empty array still has to be present to hold its place in the
  // signature.
  ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &actions) &&
       dbus_message_iter_close_container(&it, &actions);
  const char* key = "desktop-entry";
  const char* entryName = "trubelix";
  // Builds the one-entry dictionary {"desktop-entry": variant "trubelix"}. Containers close in the
  // reverse order of opening: variant, entry, then array.
  ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
       dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
       dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
       dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value) &&
       dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &entryName) &&
       dbus_message_iter_close_container(&entry, &value) && dbus_message_iter_close_container(&hints, &entry) &&
       dbus_message_iter_close_container(&it, &hints);
  ok = ok && dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &timeout);
  if (!ok) {
    *why = "out of memory building the notification";
    return false;
  }
  return Call(c, call.get(), why) != nullptr;
}

}  // namespace

std::string NotificationServiceMissing() {
  std::string why;
  Connection c = OpenSessionBus(&why);
  if (!c) return why;
  return ServiceMissing(c.get());
}

// The steps run from store to bus and back to the store: the row is deleted only after the service
// has accepted the reminder, so any earlier failure leaves it pending. `error` may be null.
bool DeliverStoredReminder(const fs::path& storePath, int64_t id, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  std::error_code ec;
  // The error_code overload turns a file system error into a plain "no" instead of an exception.
  if (!fs::is_regular_file(storePath, ec)) return fail("no store file " + storePath.string());
  sqlite::OpenResult opened = sqlite::OpenStoreFile(storePath, "", "store file");
  if (!opened.db) return fail("cannot use the store file " + storePath.string() + ": " + opened.error);
  sqlite::Database& db = *opened.db;
  // SQLite cannot prepare a SELECT on a table that does not exist, so a store without the
  // notifications table is recognised here and reported like a missing reminder.
  sqlite::Statement hasTable =
      db.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'notifications'");
  if (!hasTable.Step()) return fail("reminder " + std::to_string(id) + " is not pending (cancelled or shown)");
  sqlite::Statement find = db.Prepare("SELECT title, body FROM notifications WHERE id = ?1");
  find.Bind(1, id);
  if (!find.Step()) {
    // Step gives false both when there is no row and when reading fails; done() separates a
    // finished query from an error.
    if (!find.done()) return fail("cannot read the store file " + storePath.string() + ": " + db.ErrorMessage());
    return fail("reminder " + std::to_string(id) + " is not pending (cancelled or shown)");
  }
  const std::string title = find.Text(0), body = find.Text(1);
  // Title and body are already held in local strings, so the query can be ended before the bus
  // call, which may block for seconds.
  find.Reset();

  std::string why;
  Connection c = OpenSessionBus(&why);
  if (!c) return fail(why);
  if (!Notify(c.get(), title, body, &why)) return fail("the notification service refused the reminder: " + why);

  // Shown: no longer pending, and its timer has nothing left to stop.
  sqlite::Statement drop = db.Prepare("DELETE FROM notifications WHERE id = ?1");
  // The result is kept and checked at the end, so that the handed_reminders row is still removed
  // when this delete fails.
  const bool dropped = drop.Bind(1, id).Run();
  sqlite::Statement hasHanded =
      db.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'handed_reminders'");
  // The handed_reminders table may be absent, in which case there is no second row to remove.
  if (hasHanded.Step()) {
    sqlite::Statement unhand = db.Prepare("DELETE FROM handed_reminders WHERE notification = ?1");
    if (!unhand.Bind(1, id).Run()) return fail("shown, but the store file could not be updated: " + db.ErrorMessage());
  }
  if (!dropped) return fail("shown, but the store file could not be updated: " + db.ErrorMessage());
  return true;
}

}  // namespace platform
#endif  // __EMSCRIPTEN__
