/* One live refresh of a per-process view from the simulated servers, printed. */
#include <stdio.h>
#include <stdlib.h>
#include <vkl.h>

static int on_error(int client, int command, void *userData) { /* the details are read now */
  char *text = NULL;
  (void)userData;
  vkl_get_command_info(client, command, VKL_INFO_ERROR_MESSAGE, &text, NULL);
  fprintf(stderr, "vkl: %s\n", text ? text : "");
  free(text);
  return 0;
}

int main(void) {
  const char *server = "VELKOR_SIM", *user = "monitor", *password = "monitor";
  VKL_DATAITEM items[] = {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE},
                          {VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE},
                          {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE}};
  int client, view, rows = -1;
  if (vkl_connect_alloc(on_error, &client) != 0) return 1;
  vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &server, -1, NULL);
  vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_USERNAME, &user, -1, NULL);
  vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_PASSWORD, &password, -1, NULL);
  if (vkl_connect_ex(client) == 0) {
    if (vkl_create_view(client, items, 3, NULL, &view) == 0 && vkl_refresh_ex(client, 0) == 0)
      vkl_get_row_count(client, view, &rows);
    for (int row = 0; row < rows; ++row) {
      VKL_VALUE spid, login, cpu;
      if (vkl_get_dataitem_value(client, view, &items[1], row, &login) != 0) break;
      if (vkl_get_dataitem_value(client, view, &items[0], row, &spid) == 0 &&
          vkl_get_dataitem_value(client, view, &items[2], row, &cpu) == 0)
        printf("%5d  %-8s %6.2f %%\n", (int)spid.l, login.s, cpu.d);
      free(login.s);
    }
    vkl_close(client, NULL);
  } else { /* a connect failing after the login leaves the client connected: close it, with */
    VKL_CALLBACK none = NULL, mine = on_error; /* no callback to hear 3 if it is not connected */
    vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &none, 0, NULL);
    vkl_close(client, NULL);
    vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &mine, 0, NULL);
  }
  vkl_connect_drop(client);
  return rows < 0;
}
